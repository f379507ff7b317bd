#pragma once
#include "tools/printercap/PrinterStream.h"

#include <string>
#include <vector>

// A receipt as text for a terminal or a file: one line of UTF-8 per printed line (CP949
// decoded, bytes that are no CP949 shown as U+FFFD), and a mark line for everything else:
// "[feed 3]", "[cut]", "[command 1B 40]", "[unfinished 1B 64]". A line that no line feed
// ended is marked "[no line end]".
class CReceiptText {
public:
    static std::string Render(const std::vector<SPrinterItem>& items);
    static std::string Hex(const std::string& bytes);
};
