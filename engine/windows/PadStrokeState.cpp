/*
 * Keeps the stroke state shared by the pad's worker thread and the window thread. Each method
 * takes the one mutex, so every read and change is whole. A point with x at 239 marks no stroke in
 * progress, and StopDrawing makes later pen events leave both the drawing and OK alone.
 */
#include "engine/windows/PadStrokeState.h"

void CPadStrokeState::Reset()
{
    std::lock_guard lock(m_mutex);
    m_previous = SPoint{};
    m_finished = m_confirmable = m_started = m_retryRequested = m_drawingStopped = false;
}

CPadStrokeState::SPenReaction CPadStrokeState::OnPenAt(int x, int y)
{
    std::lock_guard lock(m_mutex);
    // A new pen point undoes a finished signature and marks that drawing has started.
    m_finished = false;
    m_started = true;
    // After a lift the stroke starts here, so the first segment is a dot: for example, (10,20)
    // draws (10,20)-(10,20), and a following (12,22) draws (10,20)-(12,22).
    if (m_previous.x == kPenLifted)
        m_previous = SPoint{x, y};
    SPenReaction reaction;
    if (!m_drawingStopped) {
        reaction.draw = true;
        reaction.from = m_previous;
        reaction.to = SPoint{x, y};
        // The pad reports x = 0 while it settles; that alone does not take OK away.
        if (x != 0) {
            reaction.disableOk = true;
            m_confirmable = false;
        }
    }
    // The point is kept even when drawing is stopped, so later segments still join up.
    m_previous = SPoint{x, y};
    return reaction;
}

bool CPadStrokeState::OnPenLifted()
{
    std::lock_guard lock(m_mutex);
    // Finished is set even after StopDrawing, so the timers can still confirm; only OK's state
    // stays as it was.
    m_finished = true;
    m_previous = SPoint{};
    if (m_drawingStopped)
        return false;
    m_confirmable = true;
    return true;
}

void CPadStrokeState::OnOtherPoint(int x, int y)
{
    std::lock_guard lock(m_mutex);
    // Storing a pair whose x is 239 means the next OnPenAt starts a new stroke instead of drawing
    // a line to it.
    m_previous = SPoint{x, y};
}

void CPadStrokeState::OnCardData()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
}

void CPadStrokeState::StopDrawing()
{
    std::lock_guard lock(m_mutex);
    m_drawingStopped = true;
}

void CPadStrokeState::RequestRetry()
{
    std::lock_guard lock(m_mutex);
    m_retryRequested = true;
}

bool CPadStrokeState::Finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool CPadStrokeState::Confirmable() const
{
    std::lock_guard lock(m_mutex);
    return m_confirmable;
}

bool CPadStrokeState::Started() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

bool CPadStrokeState::RetryRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_retryRequested;
}

bool CPadStrokeState::DrawingStopped() const
{
    std::lock_guard lock(m_mutex);
    return m_drawingStopped;
}
