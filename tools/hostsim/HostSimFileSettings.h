#pragma once
#include <string>

// What the simulated file server serves and how it misbehaves (the scenario's
// "fileServer" object; tools/hostsim/README.md).
struct SHostSimFileSettings {
    long size = 1000;                         // bytes of the plain firmware image
    std::string key = "RZSIM-NEW-CERT-0";     // its first 16 bytes encrypt the image
    std::string user = "zezer";
    std::string password = "zezer";
    std::string file = "ZEZER_FIRMWARE.BIN";  // the name "TMS2" must ask for
    long length = -1;                         // bytes sent on the data connection; -1: the whole file
    std::string fault = "none";
    long faultSession = 0;                    // the session (1-based) the fault hits; 0: every one
    long holdMs = 30000;                      // how long a silent server keeps a connection at most

    // False (with the reason) for an unknown fault or a value out of range.
    bool Validate(std::string* error) const;
    static bool IsFault(const std::string& name);
};
