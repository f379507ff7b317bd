#pragma once
#include "tools/printercap/PrinterStream.h"

#include <QImage>

#include <string>
#include <vector>

// A receipt as a picture of the paper roll: white paper on a grey table, the text in
// 42 columns (a Korean character takes two, as on the printer; longer lines wrap), drawn
// with the Nanum fonts when the machine has them; a feed is blank paper, a cut a dashed
// line with a pair of scissors, anything else a small grey mark. Very long input is cut
// short with a mark after kMaxRows rows. Needs a QGuiApplication (for the fonts).
class CReceiptPicture {
public:
    static constexpr int kColumns = 42;
    static constexpr int kMaxRows = 1000;  // keeps the picture below the 32767 pixels a painter can draw on

    static QImage Render(const std::vector<SPrinterItem>& items);
    // Render() saved as PNG; false with a reason in `error`.
    static bool SavePng(const std::vector<SPrinterItem>& items, const std::string& path, std::string& error);
};
