/*
 * Formats a time in local time as 14 digits, for example 20261207090503 for 2026-12-07 09:05:03.
 */
#include "platform/TimeStamp.h"

std::string CTimeStamp::Local(std::time_t when)
{
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32] = {};
    const std::size_t n = std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &local);
    return std::string(text, n);
}
