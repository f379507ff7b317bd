#pragma once
// A signature as a customer draws it: a few pen strokes of one to two pixels across the
// 128 x 64 pad, used by the codec tests and the encoder benchmark.
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/host/SignatureImage.h"

inline void DrawSignatureLine(CSignatureImage& image, int x0, int y0, int x1, int y1, bool thick)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        image.SetInk(x0, y0);
        if (thick)
            image.SetInk(x0 + 1, y0);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

inline CSignatureImage MakeSignatureStrokes()
{
    CSignatureImage image;
    // A looping first name: a slanted wave with growing loops.
    int px = 6;
    int py = 40;
    for (int step = 1; step <= 70; ++step) {
        const double t = step * 0.18;
        const int x = 6 + static_cast<int>(step * 1.1 + 6 * std::cos(t * 1.7));
        const int y = 36 + static_cast<int>(18 * std::sin(t) * (0.5 + step / 140.0));
        DrawSignatureLine(image, px, py, x, y, step % 3 == 0);
        px = x;
        py = y;
    }
    // A capital stroke, a separate word and an underline that leaves the frame.
    const std::vector<std::pair<int, int>> second = {{84, 52}, {92, 10}, {98, 50}, {104, 18}, {112, 46}, {121, 30}, {126, 34}};
    for (std::size_t i = 1; i < second.size(); ++i)
        DrawSignatureLine(image, second[i - 1].first, second[i - 1].second, second[i].first, second[i].second, true);
    DrawSignatureLine(image, 2, 60, 140, 57, false);
    image.SetInk(70, 4);   // a dot
    return image;
}

// The image a half-height record gives back: every row pair holds the OR of its two rows.
inline CSignatureImage HalfHeightOf(const CSignatureImage& image)
{
    CSignatureImage out;
    for (int y = 0; y < CSignatureImage::kHeight; y += 2) {
        for (int x = 0; x < CSignatureImage::kWidth; ++x) {
            if (image.Ink(x, y) || image.Ink(x, y + 1)) {
                out.SetInk(x, y);
                out.SetInk(x, y + 1);
            }
        }
    }
    return out;
}
