// Arbitrary bytes as a file server's control connection: cut into replies in pieces of
// varying size, every reply line read as a "227" data address. Nothing may read outside
// the data, grow without bound or crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/host/FtpPassiveAddress.h"
#include "engine/host/FtpReplyReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    volatile std::size_t sink = 0;

    // The first byte picks the piece size, as the network would.
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
    CFtpReplyReader reader;
    std::size_t at = 0;
    while (at < bytes.size()) {
        at += reader.Append(bytes.data() + at, std::min(piece, bytes.size() - at));
        SFtpReply reply;
        CFtpReplyReader::EStep step;
        while ((step = reader.Next(reply)) == CFtpReplyReader::EStep::Reply) {
            if (const auto address = SFtpPassiveAddress::Parse(reply.firstLine))
                sink = sink + address->address.size() + static_cast<std::size_t>(address->port);
            sink = sink + reply.lastLine.size() + static_cast<std::size_t>(reply.replyClass);
        }
        if (step == CFtpReplyReader::EStep::Bad)
            reader.Reset();
    }
    // The whole input as one line.
    if (const auto address = SFtpPassiveAddress::Parse(bytes))
        sink = sink + static_cast<std::size_t>(address->port);
    return 0;
}
