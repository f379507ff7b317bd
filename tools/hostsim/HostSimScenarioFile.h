#pragma once
#include "tools/hostsim/HostSimScenario.h"

#include <string>

// Reads a scenario from its JSON file (format in tools/hostsim/README.md).
class CHostSimScenarioFile {
public:
    static bool Load(const std::string& path, CHostSimScenario* scenario, std::string* error);
    static bool Parse(const std::string& json, CHostSimScenario* scenario, std::string* error);
};
