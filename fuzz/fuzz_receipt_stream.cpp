// Arbitrary bytes as what the receipt printer receives: parsed into lines, feeds, cuts and
// commands and rendered as text. Nothing may read outside the data or crash; every byte
// ends up in exactly one item or is a line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tools/printercap/PrinterStream.h"
#include "tools/printercap/ReceiptText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<SPrinterItem> items = CPrinterStream::Parse(std::span(data, size));
    volatile std::size_t sink = CReceiptText::Render(items).size() + CPrinterStream::CountReceipts(std::span(data, size));
    std::size_t kept = 0;
    for (const SPrinterItem& item : items)
        kept += item.bytes.size() + (item.kind == SPrinterItem::EKind::Feed ? 3 : item.kind == SPrinterItem::EKind::Cut ? 2 : 0);
    if (kept > size)
        std::abort();
    (void)sink;
    return 0;
}
