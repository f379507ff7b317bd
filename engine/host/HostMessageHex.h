#pragma once
#include <cstddef>
#include <string_view>

// Byte blocks from the reader travel to the host as hexadecimal text: two upper-case
// digits per byte, no separators.
class CHostMessageHex {
public:
    // Writes 2 * bytes.size() digits (as many whole bytes as fit in outSize) without a
    // terminator; returns the number of characters written.
    static std::size_t ToHex(std::string_view bytes, char* out, std::size_t outSize);
};
