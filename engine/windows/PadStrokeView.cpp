/*
 * Keeps a white RGB image three times the pad's 128 x 64 space. Draw renders clipped one-pad-pixel
 * segments into it from any thread, and paintEvent copies it onto the widget on the window's
 * thread. Clip trims each segment to the pad's rectangle before drawing, so no off-pad coordinate
 * reaches the painter. InkAt and HasInk read the image back by comparing pixels with the exact ink
 * colour. Clear, Draw, InkAt, HasInk and paintEvent each hold the one mutex while they touch the
 * image, so drawing and painting never overlap.
 */
#include "engine/windows/PadStrokeView.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kInk = 0xFF000000;

} // namespace

CPadStrokeView::CPadStrokeView(QWidget* parent)
    : QWidget(parent), m_image(kPadWidth * kScale, kPadHeight * kScale, QImage::Format_RGB32)
{
    m_image.fill(Qt::white);
    setFixedSize(m_image.size());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Liang-Barsky against the pad's rectangle, in pad pixels.
bool CPadStrokeView::Clip(SSegment& s)
{
    // Parametric form start + t * (dx, dy) with t in 0..1. Example: (-10, 5) to (10, 5) gives p =
    // {-20, 20, 0, 0} and q = {-10, 137, 5, 58}; the left edge raises enter to 0.5 and the right
    // edge leaves leave at 1, so the segment becomes (0, 5) to (10, 5).
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    double enter = 0.0, leave = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    // Distances from the start point to the left, right, top and bottom edges, non-negative when
    // the start is inside that edge. The far edges are 127 and 63, so clipped ends land on
    // existing pad pixels.
    const double q[4] = {static_cast<double>(s.x0), static_cast<double>(kPadWidth - 1 - s.x0),
                         static_cast<double>(s.y0), static_cast<double>(kPadHeight - 1 - s.y0)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false; // parallel to this edge and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        // The segment would leave the rectangle before entering it, so no part of it is inside.
        if (enter > leave)
            return false;
    }
    // A copy is needed because s.x0 and s.y0 are overwritten before the far end is computed from
    // the original start.
    const SSegment from = s;
    // lround rounds halves away from zero, so a clipped end lands on the nearest whole pad pixel.
    auto at = [](int a, double d, double t) { return static_cast<int>(std::lround(a + d * t)); };
    s.x0 = at(from.x0, dx, enter);
    s.y0 = at(from.y0, dy, enter);
    s.x1 = at(from.x0, dx, leave);
    s.y1 = at(from.y0, dy, leave);
    return true;
}

void CPadStrokeView::Clear()
{
    std::lock_guard lock(m_mutex);
    m_image.fill(Qt::white);
}

void CPadStrokeView::Draw(SSegment segment)
{
    if (!Clip(segment))
        return;
    std::lock_guard lock(m_mutex);
    QPainter painter(&m_image);
    // Pad pixel (x, y) covers the area's pixels from kScale * x to kScale * (x + 1).
    painter.scale(kScale, kScale);
    // After scale 3, pad pixel x has its centre at 3x + 1.5, the middle of its 3-pixel cell. The
    // 1.0-wide pen becomes 3 screen pixels, and the square cap extends each end by half a width,
    // so every touched cell is filled whole.
    painter.translate(0.5, 0.5);
    painter.setPen(QPen(QColor::fromRgb(kInk), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // A segment of one pad pixel is drawn as a point so that the single pixel still gets ink.
    if (segment.x0 == segment.x1 && segment.y0 == segment.y1)
        painter.drawPoint(QPointF(segment.x0, segment.y0));
    else
        painter.drawLine(QPointF(segment.x0, segment.y0), QPointF(segment.x1, segment.y1));
}

bool CPadStrokeView::InkAt(int x, int y) const
{
    if (x < 0 || x >= kPadWidth || y < 0 || y >= kPadHeight)
        return false;
    std::lock_guard lock(m_mutex);
    // Samples the middle screen pixel of the pad pixel's cell: pad (2, 1) is read at image (7, 4).
    return m_image.pixel(x * kScale + kScale / 2, y * kScale + kScale / 2) == kInk;
}

bool CPadStrokeView::HasInk() const
{
    std::lock_guard lock(m_mutex);
    for (int y = 0; y < m_image.height(); ++y) {
        // Format_RGB32 stores each pixel as one 32-bit QRgb with alpha 0xFF, so a scan line can be
        // read as QRgb values and compared with kInk.
        const QRgb* line = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        for (int x = 0; x < m_image.width(); ++x)
            if (line[x] == kInk)
                return true;
    }
    return false;
}

void CPadStrokeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    std::lock_guard lock(m_mutex);
    // The widget is fixed to the image's size, so the image is copied without scaling.
    painter.drawImage(rect(), m_image);
}
