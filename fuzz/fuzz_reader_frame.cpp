// Arbitrary bytes from the reader's line into the frame receiver. Every frame must end
// as complete (0) or malformed (8), nothing may be written or read past the receive
// buffer, and a complete frame's data must lie inside what was stored.
#include "engine/reader/ReaderFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

int Result(CReaderFrame::EFeed feed)
{
    return feed == CReaderFrame::EFeed::Complete ? 0 : 8;
}

void Receive(const std::uint8_t* data, std::size_t size, std::size_t capacity)
{
    // Exactly `capacity` bytes on the heap, so any overrun is caught by the sanitizer.
    std::vector<std::uint8_t> buffer(capacity);
    CReaderFrame parser(buffer.data(), buffer.size());
    parser.Begin();
    unsigned checksum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const CReaderFrame::EFeed feed = parser.Feed(data[i]);
        if (parser.Stored() > capacity)
            std::abort();
        if (feed == CReaderFrame::EFeed::NeedMore)
            continue;
        const int result = Result(feed);
        if (result == 0) {
            if (parser.Stored() < CReaderFrame::Overhead + 1 && !parser.IsStatus())
                std::abort();
            const std::size_t n = parser.DataLength();
            if (n > 0 && CReaderFrame::DataOffset + n > parser.Stored())
                std::abort();
            for (std::size_t k = 0; k < n; ++k)
                checksum += parser.Data()[k];
            checksum += parser.Code();
        }
        parser.Begin();
    }
    volatile unsigned sink = checksum;
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Receive(data, size, CReaderFrame::BufferSize);
    if (size > 0)
        Receive(data + 1, size - 1, 1 + data[0] % 64); // small areas: overflow on every long frame
    // What is built must parse back as complete.
    if (size > 0 && size <= CReaderFrame::BufferSize - CReaderFrame::Overhead) {
        std::vector<std::uint8_t> frame(size + CReaderFrame::Overhead);
        if (CReaderFrame::Build(data, size, frame.data(), frame.size()) != frame.size())
            std::abort();
        std::vector<std::uint8_t> buffer(CReaderFrame::BufferSize);
        CReaderFrame parser(buffer.data(), buffer.size());
        parser.Begin();
        CReaderFrame::EFeed feed = CReaderFrame::EFeed::NeedMore;
        for (std::uint8_t b : frame)
            feed = parser.Feed(b);
        if (feed != CReaderFrame::EFeed::Complete)
            std::abort();
    }
    return 0;
}
