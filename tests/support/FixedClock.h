/*
 * A test clock whose Now returns a stored time point, set from local calendar fields by Set and
 * moved only by Advance.
 */
#pragma once
// A clock that stands where the test puts it, in local time.
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

class CFixedClock final : public CClock {
public:
    TimePoint Now() const override { return m_now; }

    void Set(int year, int month, int day, int hour, int minute, int second, int millisecond)
    {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        // -1 lets mktime decide whether daylight saving applies on that local date.
        local.tm_isdst = -1;
        m_now = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(millisecond);
    }
    void Advance(std::chrono::milliseconds by) { m_now += by; }

private:
    TimePoint m_now{};
};
