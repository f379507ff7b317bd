#pragma once
#include "tools/hostsim/HostSimBehaviour.h"
#include "tools/hostsim/HostSimFileSettings.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// A scenario: layers of settings that decide each connection's behaviour. A connection
// starts from the built-in behaviour (approve everything), then applies the "default"
// layer, the layer of its request's trade type, and the layer of its position among
// the connections (0 = the first connection the host accepts).
struct SHostSimLayer {
    std::map<std::string, std::string> settings; // "answer", "fault", "delayMs", ...
    std::map<std::string, std::string> fields;   // response fields by name
};

class CHostSimScenario {
public:
    SHostSimLayer& Default() { return m_default; }
    std::map<std::string, SHostSimLayer>& Types() { return m_types; }
    std::vector<SHostSimLayer>& Connections() { return m_connections; }
    SHostSimFileSettings& FileServer() { return m_fileServer; }
    const SHostSimFileSettings& FileServer() const { return m_fileServer; }

    // The behaviour of connection `index` (0-based) carrying a request of `tradeType`.
    SHostSimBehaviour Resolve(std::size_t index, const std::string& tradeType) const;

    // Applies one layer; false (with the reason) for an unknown setting or a bad value.
    static bool Apply(const SHostSimLayer& layer, SHostSimBehaviour* behaviour, std::string* error);
    // Checks every layer once, so that a bad scenario is refused at start.
    bool Validate(std::string* error) const;

private:
    SHostSimLayer m_default;
    std::map<std::string, SHostSimLayer> m_types;
    std::vector<SHostSimLayer> m_connections;
    SHostSimFileSettings m_fileServer;
};
