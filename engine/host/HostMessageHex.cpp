/*
 * Encodes bytes as upper-case hexadecimal text, high digit first.
 */
#include "engine/host/HostMessageHex.h"

std::size_t CHostMessageHex::ToHex(std::string_view bytes, char* out, std::size_t outSize)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (out == nullptr)
        return 0;
    std::size_t written = 0;
    for (char c : bytes) {
        // A byte is written only whole: with outSize 5, three bytes give 4 digits and the fifth
        // slot stays untouched.
        if (outSize - written < 2)
            break;
        const unsigned char byte = static_cast<unsigned char>(c);
        out[written++] = kDigits[byte >> 4];
        out[written++] = kDigits[byte & 0x0F];
    }
    return written;
}
