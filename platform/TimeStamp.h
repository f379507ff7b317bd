#pragma once
#include <ctime>
#include <string>

// Local date and time as the system writes it everywhere: "%Y%m%d%H%M%S", 14 digits.
class CTimeStamp {
public:
    static std::string Local(std::time_t when);
    static std::string LocalNow() { return Local(std::time(nullptr)); }
};
