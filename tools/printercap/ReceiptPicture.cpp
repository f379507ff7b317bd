/*
 * Draws parsed printer items as a picture of a paper roll. Rows turns the items into drawable rows
 * (wrapped text, one blank per fed line, cuts and grey marks) and caps how many there are. Render
 * measures the chosen font, sizes the image from the row count and the 42-column grid, draws the
 * torn paper with its shadow, then draws each row from the top. SavePng checks for a
 * QGuiApplication before it draws and writes the result as PNG.
 */
#include "tools/printercap/ReceiptPicture.h"

#include "platform/Cp949.h"
#include "tools/printercap/ReceiptText.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace {

constexpr int kFontPixels = 20;
constexpr int kTableMargin = 24;  // grey around the paper
constexpr int kPaperMargin = 26;  // blank paper left and right of the text
constexpr int kPaperTop = 22;
constexpr int kPaperBottom = 18;
constexpr int kTearDepth = 7;
const QColor kTable(0xCF, 0xD3, 0xD6);
const QColor kShadow(0xA9, 0xAE, 0xB3);
const QColor kInk(0x1C, 0x1C, 0x1C);
const QColor kMarkInk(0x8A, 0x8F, 0x96);

struct SRow {
    enum class EKind { Text, Blank, Cut, Mark };
    EKind kind = EKind::Blank;
    QString text;
};

// Cuts CP949 text into pieces of at most `columns` bytes, never inside a two-byte character.
std::vector<std::string> Wrap(const std::string& cp949, std::size_t columns)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < cp949.size()) {
        std::size_t end = start;
        while (end < cp949.size()) {
            // A byte from 0x81 up starts a two-byte character when another byte follows it; a lone
            // lead byte at the end counts as one column.
            const std::size_t step = static_cast<unsigned char>(cp949[end]) >= 0x81 && end + 1 < cp949.size() ? 2 : 1;
            // Example with 42 columns: 41 ASCII bytes followed by a Korean character would reach
            // 43, so the piece stops at 41 and the character opens the next piece.
            if (end + step - start > columns)
                break;
            end += step;
        }
        pieces.push_back(cp949.substr(start, end - start));
        start = end;
    }
    // Empty text still gives one empty piece, so an empty line keeps its blank row.
    if (pieces.empty())
        pieces.emplace_back();
    return pieces;
}

std::vector<SRow> Rows(const std::vector<SPrinterItem>& items)
{
    std::vector<SRow> rows;
    auto add = [&](SRow::EKind kind, QString text = {}) { rows.push_back({kind, std::move(text)}); };
    for (const SPrinterItem& item : items) {
        // Checked before each item, so one item can push past the limit; the excess is trimmed
        // below, leaving at most kMaxRows rows plus the closing mark.
        if (rows.size() > static_cast<std::size_t>(CReceiptPicture::kMaxRows))
            break;
        switch (item.kind) {
        case SPrinterItem::EKind::Line:
            for (const std::string& piece : Wrap(item.bytes, CReceiptPicture::kColumns))
                add(SRow::EKind::Text, QString::fromStdString(CCp949::ToUtf8(piece)));
            break;
        case SPrinterItem::EKind::Feed:
            // Also stops partway through a feed, so a large count near the limit adds no more
            // blanks than are kept.
            for (int i = 0; i < item.lines && rows.size() <= static_cast<std::size_t>(CReceiptPicture::kMaxRows); ++i)
                add(SRow::EKind::Blank);
            break;
        case SPrinterItem::EKind::Cut:
            add(SRow::EKind::Cut);
            break;
        case SPrinterItem::EKind::Command:
            add(SRow::EKind::Mark, QString::fromStdString((item.ended ? "command " : "unfinished ") + CReceiptText::Hex(item.bytes)));
            break;
        }
    }
    if (rows.size() > static_cast<std::size_t>(CReceiptPicture::kMaxRows)) {
        rows.resize(CReceiptPicture::kMaxRows);
        add(SRow::EKind::Mark, QStringLiteral("(the rest is not drawn)"));
    }
    return rows;
}

QFont ReceiptFont()
{
    QFont font;
    for (const char* family : {"NanumGothicCoding", "NanumGothic"}) {
        if (QFontDatabase::hasFamily(family)) {
            font = QFont(family);
            break;
        }
    }
    // When neither Nanum family exists, the default QFont is kept unless the database does not
    // know its family; in that case the system fixed-width font is used.
    if (!QFontDatabase::hasFamily(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kFontPixels);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Each character on the printer's grid: one column for single bytes (and bytes that were
// no CP949), two for a Korean character.
void DrawGridText(QPainter& painter, const QString& text, int left, int baseline, int columnWidth)
{
    int column = 0;
    for (const char32_t code : text.toUcs4()) {
        // ASCII and U+FFFD take one column and every other code point takes two. For example,
        // "A가B" draws A at column 0, 가 at 1 and B at 3; spaces are skipped but still advance the
        // column.
        const int width = code < 0x80 || code == 0xFFFD ? 1 : 2;
        if (code != U' ')
            painter.drawText(left + column * columnWidth, baseline, QString::fromUcs4(&code, 1));
        column += width;
    }
}

void DrawScissors(QPainter& painter, QPointF at, qreal size)
{
    painter.save();
    painter.setPen(QPen(kInk, 1.6));
    painter.setBrush(Qt::NoBrush);
    const qreal r = size * 0.18;
    painter.drawEllipse(QPointF(at.x() + r, at.y() - size * 0.22), r, r);
    painter.drawEllipse(QPointF(at.x() + r, at.y() + size * 0.22), r, r);
    painter.drawLine(QPointF(at.x() + 2 * r, at.y() - size * 0.16), QPointF(at.x() + size, at.y() + size * 0.12));
    painter.drawLine(QPointF(at.x() + 2 * r, at.y() + size * 0.16), QPointF(at.x() + size, at.y() - size * 0.12));
    painter.restore();
}

} // namespace

QImage CReceiptPicture::Render(const std::vector<SPrinterItem>& items)
{
    const std::vector<SRow> rows = Rows(items);
    const QFont font = ReceiptFont();
    const QFontMetrics metrics(font);
    // The advance of '0' sets the grid width, with a floor of 1 pixel.
    const int columnWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    const int rowHeight = metrics.height() + 6;
    // Example with a 10-pixel column: 2 × 26 + 42 × 10 = 472 pixels of paper, and 520 for the
    // image once the table margins are added.
    const int paperWidth = 2 * kPaperMargin + kColumns * columnWidth;
    const int paperHeight = kPaperTop + static_cast<int>(rows.size()) * rowHeight + kPaperBottom;

    // The extra kTearDepth pixels hold the teeth of the torn edge, which reach below the bottom of
    // the paper.
    QImage image(paperWidth + 2 * kTableMargin, paperHeight + 2 * kTableMargin + kTearDepth, QImage::Format_RGB32);
    image.fill(kTable);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The paper with a torn lower edge, and its shadow.
    const QRectF paper(kTableMargin, kTableMargin, paperWidth, paperHeight);
    QPainterPath outline;
    outline.moveTo(paper.topLeft());
    outline.lineTo(paper.topRight());
    outline.lineTo(paper.bottomRight());
    // Walks the bottom edge from right to left in 9-pixel steps and drops alternate points by
    // kTearDepth, based on the parity of x / 9. The max keeps the last point from passing the left
    // edge.
    for (qreal x = paper.right(), step = 9; x > paper.left(); x -= step)
        outline.lineTo(std::max(paper.left(), x - step / 2), paper.bottom() + (static_cast<int>(x / step) % 2 ? kTearDepth : 0));
    outline.lineTo(paper.bottomLeft());
    outline.closeSubpath();
    // The shadow is filled first, shifted 3 pixels right and down, so the paper covers all of it
    // but its lower and right rims.
    painter.fillPath(outline.translated(3, 3), kShadow);
    painter.fillPath(outline, Qt::white);

    painter.setFont(font);
    const int left = kTableMargin + kPaperMargin;
    int top = kTableMargin + kPaperTop;
    QFont markFont = font;
    markFont.setPixelSize(kFontPixels * 3 / 4);
    for (const SRow& row : rows) {
        // Centres the span from ascent to descent vertically in the row.
        const int baseline = top + (rowHeight + metrics.ascent() - metrics.descent()) / 2;
        switch (row.kind) {
        case SRow::EKind::Text:
            painter.setPen(kInk);
            DrawGridText(painter, row.text, left, baseline, columnWidth);
            break;
        case SRow::EKind::Blank:
            break;
        case SRow::EKind::Cut: {
            const qreal y = top + rowHeight / 2.0;
            painter.setPen(QPen(kMarkInk, 1.4, Qt::DashLine));
            // The dashed line starts 30 pixels in to leave room for the scissors drawn at 6
            // pixels.
            painter.drawLine(QPointF(paper.left() + 30, y), QPointF(paper.right() - 4, y));
            DrawScissors(painter, QPointF(paper.left() + 6, y), 22);
            break;
        }
        case SRow::EKind::Mark:
            painter.setPen(kMarkInk);
            painter.setFont(markFont);
            painter.drawText(left, baseline, "[" + row.text + "]");
            // Restored so that the text rows which follow use the full-size font.
            painter.setFont(font);
            break;
        }
        top += rowHeight;
    }
    painter.end();
    return image;
}

bool CReceiptPicture::SavePng(const std::vector<SPrinterItem>& items, const std::string& path, std::string& error)
{
    if (QGuiApplication::instance() == nullptr) {
        error = "drawing needs a QGuiApplication";
        return false;
    }
    // The format is named as PNG, so the path's extension does not choose it.
    if (!Render(items).save(QString::fromStdString(path), "PNG")) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
