// Signature records come from the customer pad: the decoder must refuse what does not fit
// and never touch memory outside the record and the page image. A record it accepts must
// also survive the encoder: encoding the decoded image again gives the same image back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/host/SignatureCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so that AddressSanitizer sees any read past the record.
    std::vector<std::uint8_t> record(data, data + size);
    std::vector<std::uint8_t> image(CSignatureImage::kSize);
    const int result = CSignatureCodec::Decode(record, image);
    if (result == 0) {
        for (std::uint8_t byte : image)
            if (byte != 0)
                std::abort();   // a refused record leaves the image as it was
        return 0;
    }
    if (result != static_cast<int>(CSignatureImage::kSize))
        std::abort();

    const auto header = CSignatureCodec::ReadHeader(record);
    if (!header)
        std::abort();
    const CSignatureImage decoded(std::span<const std::uint8_t, CSignatureImage::kSize>(image.data(), image.size()));
    std::vector<std::uint8_t> again(CSignatureCodec::kMaxRecordSize);
    again.resize(CSignatureCodec::Encode(decoded, header->halfHeight, again));
    CSignatureImage redecoded;
    if (again.empty() || CSignatureCodec::Decode(again, redecoded) == 0 || !(redecoded == decoded))
        std::abort();
    return 0;
}
