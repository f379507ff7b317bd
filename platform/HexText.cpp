/*
 * Writes bytes as upper-case hex digit pairs and reads plain and spaced hex texts back, each
 * writer stopping at the caller's buffer size.
 */
#include "platform/HexText.h"

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
} // namespace

int CHexText::DigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Any non-hex character reads as 0, so a malformed pair still yields a byte rather than an
    // error.
    return 0;
}

std::size_t CHexText::Encode(const void* bytes, std::size_t size, char* out, std::size_t outSize) noexcept
{
    if (out == nullptr || bytes == nullptr)
        return 0;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::size_t written = 0;
    // Stops once fewer than two characters of room remain, so only whole bytes are written: an
    // outSize of 5 takes two bytes and 4 characters.
    for (std::size_t i = 0; i < size && outSize - written >= 2; ++i) {
        out[written++] = kDigits[in[i] >> 4];
        out[written++] = kDigits[in[i] & 0x0F];
    }
    return written;
}

std::string CHexText::Encode(const void* bytes, std::size_t size)
{
    std::string text(size * 2, '\0');
    text.resize(Encode(bytes, size, text.data(), text.size()));
    return text;
}

std::size_t CHexText::Decode(std::string_view text, std::uint8_t* out, std::size_t outSize) noexcept
{
    if (out == nullptr)
        return 0;
    std::size_t n = 0;
    // Stops when no full pair remains; a lone last digit, as in "ABC", is dropped, giving one
    // byte.
    for (; n < outSize && 2 * n + 1 < text.size(); ++n)
        out[n] = static_cast<std::uint8_t>((DigitValue(text[2 * n]) << 4) | DigitValue(text[2 * n + 1]));
    return n;
}

std::size_t CHexText::SpacedSize(std::string_view text) noexcept
{
    if (text.size() >= kSpacedTextLimit)
        return 0;
    // Example: "1B 64 03" has 8 characters, 8 / 3 = 2 with 2 left over, so 3 bytes.
    return text.size() / 3 + (text.size() % 3 == 2 ? 1 : 0);
}

std::size_t CHexText::DecodeSpaced(std::string_view text, std::uint8_t* out, std::size_t outSize) noexcept
{
    if (out == nullptr)
        return 0;
    const std::size_t size = SpacedSize(text);
    std::size_t n = 0;
    // SpacedSize keeps index 3n+1 inside the text for every n it counts.
    for (; n < size && n < outSize; ++n)
        out[n] = static_cast<std::uint8_t>((DigitValue(text[3 * n]) << 4) | DigitValue(text[3 * n + 1]));
    return n;
}

std::vector<std::uint8_t> CHexText::DecodeSpaced(std::string_view text)
{
    std::vector<std::uint8_t> bytes(SpacedSize(text));
    bytes.resize(DecodeSpaced(text, bytes.data(), bytes.size()));
    return bytes;
}
