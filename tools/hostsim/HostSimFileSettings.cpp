/*
 * Checks the file server's settings before it starts. The fault name must be one of a fixed list,
 * and each number must lie in its range. The first failure is written as "fileServer: " plus the
 * reason.
 */
#include "tools/hostsim/HostSimFileSettings.h"

#include "engine/host/FirmwareFile.h"

#include <array>

namespace {

constexpr std::array<const char*, 7> kFaults = {"none",  "login-refused",   "no-227",         "bad-227",
                                                "silent", "silent-transfer", "close-data-early"};

} // namespace

bool SHostSimFileSettings::IsFault(const std::string& name)
{
    // The match is exact and case-sensitive, so "None" is not a known fault.
    for (const char* fault : kFaults)
        if (name == fault)
            return true;
    return false;
}

bool SHostSimFileSettings::Validate(std::string* error) const
{
    const auto refuse = [error](const std::string& why) {
        if (error != nullptr)
            *error = "fileServer: " + why;
        return false;
    };
    if (!IsFault(fault))
        return refuse("unknown fault \"" + fault + "\"");
    // The server may send more than the engine takes: that is one of the things to test.
    if (size < 0 || size > static_cast<long>(CFirmwareFile::kMaxBytes))
        return refuse("size out of range");
    if (length < -1 || length > 2 * static_cast<long>(CFirmwareFile::kMaxBytes))
        return refuse("length out of range");
    // Only the first 16 bytes encrypt the image, so a longer key passes and its extra bytes are
    // not used.
    if (key.size() < 16)
        return refuse("the key needs 16 bytes");
    if (faultSession < 0 || holdMs < 0)
        return refuse("negative number");
    return true;
}
