#pragma once
// The activity log of one day as the tests read it back.
#include "platform/Cp949.h"
#include "platform/Prefix.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace logfiles {

inline std::string Bytes(const char* date)
{
    std::ifstream in(CPrefix::DriveC() / "Zezer" / "Log" / (std::string("ZezerAuth ") + date + ".log"), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The entries' texts in UTF-8: every second line (the stamps are checked on their own).
inline std::vector<std::string> Entries(const char* date)
{
    std::istringstream in(Bytes(date));
    std::vector<std::string> entries;
    std::string stamp;
    std::string text;
    while (std::getline(in, stamp) && std::getline(in, text))
        entries.push_back(CCp949::ToUtf8(text));
    return entries;
}

}  // namespace logfiles
