#include "agent/RetryWindowSetting.h"

#include "config/ConfigStore.h"

#include <charconv>
#include <string>

std::chrono::minutes CRetryWindowSetting::Read()
{
    return Parse(CConfigStore::ReadProfileString("CONFIG", kName));
}

std::chrono::minutes CRetryWindowSetting::Parse(std::string_view text)
{
    // Blanks around the digits are tolerated (fixed-width habits); signs, fractions and
    // anything else are not a number of minutes.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return kDefault;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.front() < '0' || text.front() > '9')
        return kDefault;
    // A day at most: a longer window would hand an old approval to a new sale.
    constexpr long kLongest = 24 * 60;
    long minutes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
    if (error != std::errc() || end != text.data() + text.size())
        return kDefault;
    return std::chrono::minutes(minutes > kLongest ? kLongest : minutes);
}
