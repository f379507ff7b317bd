#pragma once
#include "engine/host/SignatureImage.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QEvent;
class QMouseEvent;

// The surface the customer signs on with the mouse or a finger: white, drawn with a
// solid black pen three pixels wide while the left button (or the touch) is down.
class CTouchSignCanvas : public QWidget {
public:
    static constexpr int kPenWidth = 3;

    // Told when a stroke begins, when a line was drawn, and when the stroke ends.
    struct SListener {
        std::function<void()> pressed;
        std::function<void()> drawn;
        std::function<void()> released;
    };

    CTouchSignCanvas(QSize size, SListener listener, QWidget* parent = nullptr);

    bool HasInk() const;
    // The picture reduced to 128 x 64 (a pixel is ink when any pixel it stands for is),
    // row-major, 16 bytes per row, most significant bit leftmost, ink as 0 bits.
    std::array<std::uint8_t, CSignatureImage::kSize> Capture() const;
    const QImage& Picture() const { return m_image; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Press(QPoint at);
    void Move(QPoint at);
    void Release();

    QImage m_image;
    SListener m_listener;
    QPoint m_previous;
    bool m_drawing = false;
};
