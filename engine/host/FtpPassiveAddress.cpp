/*
 * Parses the data address of an FTP 227 reply: the six numbers between the first '(' and the next
 * ')' become a dotted address from the first four and a port of high * 256 + low from the last
 * two.
 */
#include "engine/host/FtpPassiveAddress.h"

#include <array>

namespace {

constexpr int kNumbers = 6;
constexpr int kByteMax = 255;
constexpr std::size_t kDigitsMax = 3;

// Blanks around a number are allowed, so "( 10, 0, 0, 1 ,4,0)" parses.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// One number of 0 to 255 written with one to three digits.
std::optional<int> ByteNumber(std::string_view text)
{
    text = TrimBlanks(text);
    // The length is limited to three characters before the value is built, so "0255" fails and the
    // value cannot overflow, while "010" gives 10.
    if (text.empty() || text.size() > kDigitsMax)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kByteMax)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<SFtpPassiveAddress> SFtpPassiveAddress::Parse(std::string_view replyLine)
{
    const std::size_t open = replyLine.find('(');
    if (open == std::string_view::npos)
        return std::nullopt;
    const std::size_t close = replyLine.find(')', open + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view inside = replyLine.substr(open + 1, close - open - 1);

    std::array<int, kNumbers> numbers{};
    for (int i = 0; i < kNumbers; ++i) {
        const std::size_t comma = inside.find(',');
        const bool last = i == kNumbers - 1;
        // Exactly five commas: the last number has none after it.
        if (last != (comma == std::string_view::npos))
            return std::nullopt;
        const std::optional<int> number = ByteNumber(inside.substr(0, comma));
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
        if (!last)
            inside.remove_prefix(comma + 1);
    }
    SFtpPassiveAddress result;
    result.port = numbers[4] * 256 + numbers[5];
    // Port 0 is refused even when all six numbers are valid.
    if (result.port == 0)
        return std::nullopt;
    result.address = std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." + std::to_string(numbers[2])
                     + "." + std::to_string(numbers[3]);
    return result;
}
