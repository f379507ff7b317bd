#pragma once
#include <QImage>
#include <QWidget>

#include <mutex>

// The drawing area of a pad window: the strokes the pad reports, mirrored from the pad's
// 128 x 64 space onto a white area three times that size. The stroke worker draws from
// its own thread (into an image under a lock); the window's thread paints that image.
// Segments are clipped to the pad's space, so nothing is ever drawn outside the area.
class CPadStrokeView : public QWidget {
public:
    static constexpr int kPadWidth = 128;
    static constexpr int kPadHeight = 64;
    static constexpr int kScale = 3;

    struct SSegment {
        int x0, y0, x1, y1;
    };

    explicit CPadStrokeView(QWidget* parent = nullptr);

    // Clips `segment` to 0..127 x 0..63; false when no part of it lies inside.
    static bool Clip(SSegment& segment);

    // Any thread. Clears to white; draws a 1-pad-pixel black line.
    void Clear();
    void Draw(SSegment segment);

    // Whether the pad pixel (x, y) shows ink, and whether any does.
    bool InkAt(int x, int y) const;
    bool HasInk() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable std::mutex m_mutex;
    QImage m_image;
};
