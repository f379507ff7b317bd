/*
 * A signature canvas that draws black lines of kPenWidth on a white image the widget's size. Touch
 * input and left-button mouse input go through the same Press, Move and Release steps. These steps
 * draw and call the listener's optional callbacks. HasInk and Capture read the image back with a
 * gray threshold. Capture scales the image down to CSignatureImage's one-bit rows, where a cleared
 * bit marks ink.
 */
#include "engine/windows/TouchSignCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QTouchEvent>

namespace {

constexpr QRgb kInk = 0xFF000000;

bool IsInk(QRgb pixel)
{
    // qGray's weighted average below 128 counts as ink, so pure black pen pixels always qualify.
    return qGray(pixel) < 128;
}

} // namespace

CTouchSignCanvas::CTouchSignCanvas(QSize size, SListener listener, QWidget* parent)
    : QWidget(parent), m_image(size, QImage::Format_RGB32), m_listener(std::move(listener))
{
    m_image.fill(Qt::white);
    setFixedSize(size);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::CrossCursor);
}

bool CTouchSignCanvas::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        // Taken here, so no mouse events are made up from it as well.
        auto* touch = static_cast<QTouchEvent*>(event);
        // A touch event without points is consumed and changes nothing.
        if (touch->points().isEmpty())
            return true;
        // Only the first touch point is followed; further fingers are ignored.
        const QPoint at = touch->points().front().position().toPoint();
        if (event->type() == QEvent::TouchBegin)
            Press(at);
        else if (event->type() == QEvent::TouchUpdate)
            Move(at);
        else
            Release();
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void CTouchSignCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Press(event->position().toPoint());
}

void CTouchSignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // Moves are passed on without a button check; Move draws only while a stroke is active.
    Move(event->position().toPoint());
}

void CTouchSignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Release();
}

void CTouchSignCanvas::Press(QPoint at)
{
    m_drawing = true;
    // Storing the press point makes the first Move draw from it. A press without movement draws
    // nothing.
    m_previous = at;
    if (m_listener.pressed)
        m_listener.pressed();
}

void CTouchSignCanvas::Move(QPoint at)
{
    if (m_drawing) {
        QPainter painter(&m_image);
        // Without antialiasing every stroke pixel is exactly kInk, with no gray edges for the
        // threshold to judge.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor::fromRgb(kInk), kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(m_previous, at);
        // update only schedules a repaint; paintEvent then copies the image.
        update();
        if (m_listener.drawn)
            m_listener.drawn();
    }
    // The position is tracked even between strokes.
    m_previous = at;
}

void CTouchSignCanvas::Release()
{
    // A release without an active stroke is ignored, so released fires at most once per press.
    if (!m_drawing)
        return;
    m_drawing = false;
    if (m_listener.released)
        m_listener.released();
}

bool CTouchSignCanvas::HasInk() const
{
    for (int y = 0; y < m_image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        for (int x = 0; x < m_image.width(); ++x)
            if (IsInk(line[x]))
                return true;
    }
    return false;
}

std::array<std::uint8_t, CSignatureImage::kSize> CTouchSignCanvas::Capture() const
{
    std::array<std::uint8_t, CSignatureImage::kSize> rows;
    // Bits start set; inked pixels clear their bit.
    rows.fill(0xFF); // paper
    const int width = m_image.width(), height = m_image.height();
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        // Integer scaling: with an image twice kHeight tall, image rows 0 and 1 both fall on row
        // 0.
        const int row = y * CSignatureImage::kHeight / height;
        for (int x = 0; x < width; ++x) {
            if (!IsInk(line[x]))
                continue;
            const int column = x * CSignatureImage::kWidth / width;
            // The leftmost pixel is the most significant bit: column 10 clears bit 0x20 of byte 1
            // in the row.
            rows[static_cast<std::size_t>(row) * CSignatureImage::kRowBytes + static_cast<std::size_t>(column / 8)] &=
                static_cast<std::uint8_t>(~(0x80u >> (column % 8)));
        }
    }
    return rows;
}

void CTouchSignCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget is fixed to the image's size and opaque, so a plain copy at the origin covers it.
    painter.drawImage(0, 0, m_image);
}
