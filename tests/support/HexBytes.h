#pragma once
// Bytes written as hexadecimal text, for known-answer vectors.
#include "platform/HexText.h"

#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<std::uint8_t> HexBytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes(text.size() / 2);
    CHexText::Decode(text, bytes.data(), bytes.size());
    return bytes;
}
