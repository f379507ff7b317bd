#pragma once
#include <chrono>

// The local clock, as one seam: code that stamps or names things by the time takes a
// clock, and tests hand in one that is set where they need it (just before midnight, say).
class CClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // A moment broken down in local time, with its milliseconds.
    struct SLocal {
        int year = 0;
        int month = 0; // 1 to 12
        int day = 0;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;
    };

    virtual ~CClock() = default;
    virtual TimePoint Now() const { return std::chrono::system_clock::now(); }

    SLocal LocalNow() const { return Local(Now()); }
    static SLocal Local(TimePoint when);

    // The machine's clock.
    static const CClock& System();
};
