/*
 * Breaks a time point down into local calendar fields and hands out one shared clock that reads
 * the machine's time.
 */
#include "platform/Clock.h"

#include <ctime>

CClock::SLocal CClock::Local(TimePoint when)
{
    using namespace std::chrono;
    const time_t seconds = system_clock::to_time_t(time_point_cast<system_clock::duration>(floor<std::chrono::seconds>(when)));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // Taking the remainder after flooring keeps it within 0 to 999, also before the epoch;
    // 12:00:00.250 gives second 0 and millisecond 250.
    const auto millis = duration_cast<milliseconds>(when - floor<std::chrono::seconds>(when)).count();
    return SLocal{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min,        local.tm_sec,     static_cast<int>(millis)};
}

const CClock& CClock::System()
{
    static const CClock clock;
    return clock;
}
