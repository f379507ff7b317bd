/*
 * Turns parsed printer items into UTF-8 text with exactly one output line per item, and shows
 * command bytes in hex.
 */
#include "tools/printercap/ReceiptText.h"

#include "platform/Cp949.h"
#include "platform/HexText.h"

std::string CReceiptText::Hex(const std::string& bytes)
{
    std::string spaced;
    for (const char byte : bytes) {
        if (!spaced.empty())
            spaced += ' ';
        // Each byte is encoded alone and joined to the next by a single space, so the bytes 1B 40
        // give two pairs; no bytes give an empty string.
        spaced += CHexText::Encode(&byte, 1);
    }
    return spaced;
}

std::string CReceiptText::Render(const std::vector<SPrinterItem>& items)
{
    std::string text;
    for (const SPrinterItem& item : items) {
        switch (item.kind) {
        case SPrinterItem::EKind::Line:
            text += CCp949::ToUtf8(item.bytes);
            text += item.ended ? "\n" : " [no line end]\n";
            break;
        case SPrinterItem::EKind::Feed:
            text += "[feed " + std::to_string(item.lines) + "]\n";
            break;
        case SPrinterItem::EKind::Cut:
            text += "[cut]\n";
            break;
        case SPrinterItem::EKind::Command:
            text += (item.ended ? "[command " : "[unfinished ") + Hex(item.bytes) + "]\n";
            break;
        }
    }
    return text;
}
