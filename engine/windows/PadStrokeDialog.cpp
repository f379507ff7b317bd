/*
 * Runs the dialog that mirrors pad strokes. The stroke worker calls OnPadEvent on its own thread,
 * which updates the shared CPadStrokeState and gathers timer requests under a mutex. PostUpdate
 * then queues at most one ApplyUpdate onto the window thread, which starts or stops the timers and
 * refreshes OK and the view. The popup and auto-confirm timers, the buttons and the keys all end
 * in Confirm, Cancel or Retry. Each of these stops further drawing before the window closes.
 */
#include "engine/windows/PadStrokeDialog.h"

#include "engine/windows/PadStrokeView.h"
#include "engine/windows/SignatureSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// After its card data the read-and-sign pad's signature is confirmed at once.
constexpr int kCardDataConfirmMs = 100;
// The separate pad starts sending a moment after its start command.
constexpr std::chrono::milliseconds kSeparatePadFirstWait{300};
constexpr QSize kButtonSize{110, 40};

} // namespace

CPadStrokeDialog::CPadStrokeDialog(CReaderLink& link, SOptions options, QWidget* parent)
    : CSignatureDialog(parent), m_link(link), m_options(std::move(options))
{
    m_text = TextLine(m_options.text);

    m_view = new CPadStrokeView(this);
    m_view->setObjectName(QStringLiteral("strokeView"));

    m_ok = Button("확 인", "okButton", kButtonSize);
    m_cancel = Button("취 소", "cancelButton", kButtonSize);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    if (m_options.pad == EPad::Separate) {
        m_retry = Button("다시 서명", "retryButton", kButtonSize);
        buttons->addWidget(m_retry);
        connect(m_retry, &QPushButton::clicked, this, [this] { Retry(); });
    }
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    connect(m_ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);
    layout->addWidget(m_text);
    layout->addWidget(m_view, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Confirms when the pen was lifted or the card data came, and cancels otherwise.
    connect(&m_popupTimer, &QTimer::timeout, this, [this] {
        // Untouched for too long: cancelled, unless the signature stands finished.
        if (m_state.Finished())
            Confirm();
        else
            Cancel();
    });
    // Fires only as a confirmation: if the pen went down again since the lift, Finished is false
    // and nothing happens.
    connect(&m_autoTimer, &QTimer::timeout, this, [this] {
        if (m_state.Finished())
            Confirm();
    });
}

CPadStrokeDialog::~CPadStrokeDialog()
{
    m_worker.Stop();
}

void CPadStrokeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The setup runs on the first show only, so showing the window again does not restart the
    // worker or clear the strokes.
    if (!m_opened)
        Open();
}

void CPadStrokeDialog::Open()
{
    m_opened = true;
    m_view->Clear();
    m_ok->setEnabled(false);
    m_state.Reset();
    m_popupTimer.start(SSignatureSettings::TimerMs(m_options.popupSeconds));

    CPadStrokeWorker::SOptions worker;
    worker.readsEvents = m_options.readsEvents;
    if (m_options.pad == EPad::Separate)
        worker.firstWait = kSeparatePadFirstWait;
    // The callback runs on the worker's thread, so it touches the window only through the shared
    // state, the pending requests and the view's Draw.
    m_worker.Start(m_link, worker, [this](const CPadStrokeWorker::SEvent& event) { return OnPadEvent(event); });
}

bool CPadStrokeDialog::OnPadEvent(const CPadStrokeWorker::SEvent& event)
{
    const bool separate = m_options.pad == EPad::Separate;
    // On the read-and-sign pad, card data marks the signature finished and asks for the auto timer
    // at 100 ms, which then confirms. It is the only event that returns false.
    if (event.cardEvent == '1') {
        if (separate)
            return true; // only the read-and-sign pad sends its card data
        m_state.OnCardData();
        {
            std::lock_guard lock(m_pendingMutex);
            m_pending.startAutoTimer = true;
            m_pending.autoTimerMs = kCardDataConfirmMs;
        }
        PostUpdate();
        return false;
    }

    const int x = event.x, y = event.y;
    if (x != CPadStrokeState::kPenLifted) {
        const CPadStrokeState::SPenReaction pen = m_state.OnPenAt(x, y);
        if (pen.draw)
            m_view->Draw({pen.from.x, pen.from.y, pen.to.x, pen.to.y});
        // Only on the separate pad does movement stop both timers and drop a pending auto-timer
        // start; on the read-and-sign pad the popup timer keeps running while the customer draws.
        if (separate) {
            std::lock_guard lock(m_pendingMutex);
            m_pending.stopTimers = true;
            m_pending.startAutoTimer = false;
        }
    } else if (y == CPadStrokeState::kPenLifted) {
        m_state.OnPenLifted();
        std::lock_guard lock(m_pendingMutex);
        m_pending.startAutoTimer = true;
        // If strokes and a lift land in one batch on the separate pad, both flags are set.
        // ApplyUpdate stops the timers before it starts the auto timer, so the lift still counts.
        m_pending.autoTimerMs = SSignatureSettings::TimerMs(m_options.autoSignSeconds);
    } else {
        m_state.OnOtherPoint(x, y);
    }
    PostUpdate();
    return true;
}

void CPadStrokeDialog::PostUpdate()
{
    // One update in flight at most: a pad that floods the line cannot flood the window.
    if (!m_updatePosted.exchange(true))
        QMetaObject::invokeMethod(this, [this] { ApplyUpdate(); }, Qt::QueuedConnection);
}

void CPadStrokeDialog::ApplyUpdate()
{
    SPending pending;
    {
        std::lock_guard lock(m_pendingMutex);
        pending = m_pending;
        m_pending = SPending{};
        // The posted flag is cleared under the same lock that empties m_pending, so an event after
        // this point posts a new update and is not lost.
        m_updatePosted = false;
    }
    // Once closing has begun, the requests are dropped so no timer restarts on a closing window.
    if (Closing())
        return;
    if (pending.stopTimers) {
        m_popupTimer.stop();
        m_autoTimer.stop();
    }
    if (pending.startAutoTimer)
        m_autoTimer.start(pending.autoTimerMs);
    // OK follows the state rather than any single event, so a lift re-enables it and a stroke with
    // x other than 0 disables it.
    m_ok->setEnabled(m_state.Confirmable());
    m_view->update();
}

void CPadStrokeDialog::Confirm()
{
    // Stopping the drawing first means pen events still in flight neither draw nor make OK
    // confirmable again.
    m_state.StopDrawing();
    Close(QDialog::Accepted);
}

void CPadStrokeDialog::Cancel()
{
    m_state.StopDrawing();
    Close(QDialog::Rejected);
}

void CPadStrokeDialog::Retry()
{
    // The worker is stopped before the retry is flagged and the window closes, so the caller reads
    // RetryRequested only after no more events can arrive.
    m_worker.Stop();
    m_state.RequestRetry();
    Close(QDialog::Rejected);
}
