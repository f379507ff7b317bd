/*
 * Turns printer bytes into SPrinterItem records in one pass. CParser keeps a read position, the
 * text of the line in progress and the items so far. Any feed, cut or command first flushes the
 * pending text as an unended line. CountReceipts separately searches the raw bytes for the end of
 * a receipt.
 */
#include "tools/printercap/PrinterStream.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kFeedCommand = 'd';
constexpr std::uint8_t kCutCommand = 'i';

class CParser {
public:
    explicit CParser(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::vector<SPrinterItem> Run()
    {
        while (m_at < m_bytes.size()) {
            // Bytes from 0x80 up fall through to text, so CP949 characters pass into the line
            // unchanged. Example: "AB\r\nC" followed by ESC d 3 gives Line AB (ended), Line C (not
            // ended) and Feed 3.
            const std::uint8_t byte = m_bytes[m_at++];
            // A bare line feed still pushes an empty Line, which is a blank printed line.
            if (byte == kLf)
                EndLine(true);
            else if (byte == kCr)
                continue;
            else if (byte == kEsc)
                Escape();
            else if (byte < 0x20 || byte == 0x7F)
                Command({byte}, true);
            else
                m_line.push_back(static_cast<char>(byte));
        }
        if (!m_line.empty())
            EndLine(false);
        // The items are moved out, so Run is called only once per parser.
        return std::move(m_items);
    }

private:
    void Escape()
    {
        if (m_at >= m_bytes.size())
            return Command({kEsc}, false);
        const std::uint8_t command = m_bytes[m_at++];
        if (command == kCutCommand) {
            FlushLine();
            m_items.push_back({SPrinterItem::EKind::Cut, {}, 0, true});
        } else if (command == kFeedCommand) {
            // ESC d with no count byte left is kept as an unfinished two-byte command, so nothing
            // is read past the end.
            if (m_at >= m_bytes.size())
                return Command({kEsc, command}, false);
            FlushLine();
            m_items.push_back({SPrinterItem::EKind::Feed, {}, m_bytes[m_at++], true});
        } else {
            // Only the byte after ESC is taken; any parameters of an unknown command are parsed as
            // ordinary bytes.
            Command({kEsc, command}, true);
        }
    }

    // A printer prints what it holds before it feeds or cuts.
    void FlushLine()
    {
        if (!m_line.empty())
            EndLine(false);
    }

    void EndLine(bool ended)
    {
        m_items.push_back({SPrinterItem::EKind::Line, std::move(m_line), 0, ended});
        m_line.clear();
    }

    void Command(std::initializer_list<std::uint8_t> bytes, bool complete)
    {
        FlushLine();
        m_items.push_back({SPrinterItem::EKind::Command, std::string(bytes.begin(), bytes.end()), 0, complete});
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
    std::string m_line;
    std::vector<SPrinterItem> m_items;
};

} // namespace

std::vector<SPrinterItem> CPrinterStream::Parse(std::span<const std::uint8_t> bytes)
{
    return CParser(bytes).Run();
}

std::vector<SPrinterItem> CPrinterStream::Parse(const std::string& bytes)
{
    return Parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::size_t CPrinterStream::CountReceipts(std::span<const std::uint8_t> bytes)
{
    constexpr std::array<std::uint8_t, 5> kReceiptEnd = {kEsc, kCutCommand, kEsc, kFeedCommand, 3};
    std::size_t count = 0;
    // Matches do not overlap, because the search resumes after the five bytes found. ESC i ESC d 3
    // sent twice counts 2, and a cut followed by a feed of any other count is not counted.
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), kReceiptEnd.begin(), kReceiptEnd.end())) != bytes.end();
         at += kReceiptEnd.size())
        ++count;
    return count;
}
