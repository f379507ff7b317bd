#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What a receipt printer makes of the bytes it received, in order: text lines (CP949, each
// ended by a line feed; a carriage return is ignored), paper feeds (ESC "d" n), cuts
// (ESC "i") and anything else it was sent (other ESC commands, control bytes, an ESC
// sequence cut off at the end), kept as raw bytes to show. Any input parses; nothing is
// read past the end.
struct SPrinterItem {
    enum class EKind { Line, Feed, Cut, Command };
    EKind kind = EKind::Line;
    std::string bytes;  // Line: the text without its line end; Command: the bytes sent
    int lines = 0;      // Feed: how many lines
    bool ended = true;  // Line: false for text that no line feed ended; Command: false when cut off
};

class CPrinterStream {
public:
    static std::vector<SPrinterItem> Parse(std::span<const std::uint8_t> bytes);
    static std::vector<SPrinterItem> Parse(const std::string& bytes);
    // How many receipts the bytes hold: cuts with the three-line feed after them.
    static std::size_t CountReceipts(std::span<const std::uint8_t> bytes);
};
