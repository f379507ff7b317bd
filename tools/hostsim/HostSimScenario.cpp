/*
 * Turns the layers of a scenario into one connection's behaviour. Apply parses one layer's texts
 * onto a behaviour. Resolve applies the default, trade-type and connection layers in that order,
 * so later layers win. Validate runs every layer once at load, which lets Resolve ignore errors.
 */
#include "tools/hostsim/HostSimScenario.h"

#include <cerrno>
#include <cstdlib>

namespace {

// A whole decimal number from min up to an hour's worth of milliseconds.
bool ParseMs(const std::string& text, long min, long* out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol must consume the whole text without overflow, so "12ms" and "99999999999999999999"
    // are refused. Example: "250" with min 0 gives 250, while "0" with min 1 fails.
    if (errno != 0 || *end != '\0' || value < min || value > 3600L * 1000)
        return false;
    *out = value;
    return true;
}

} // namespace

bool CHostSimScenario::Apply(const SHostSimLayer& layer, SHostSimBehaviour* b, std::string* error)
{
    // Settings are visited in the map's key order. The first bad one stops the layer, and settings
    // already applied stay in place.
    for (const auto& [key, value] : layer.settings) {
        bool ok = true;
        if (key == "answer") {
            ok = value.size() == 4;
            // The value is stored even when its length is wrong; the false result is what refuses
            // it.
            b->answer = value;
        } else if (key == "fault") {
            ok = SHostSimBehaviour::ParseFault(value, &b->fault);
        } else if (key == "cutAt") {
            ok = ParseMs(value, 0, &b->cutAt);
        } else if (key == "delayMs") {
            ok = ParseMs(value, 0, &b->delayMs);
        } else if (key == "endMarkDelayMs") {
            ok = ParseMs(value, 0, &b->endMarkDelayMs);
        } else if (key == "trickleMs") {
            ok = ParseMs(value, 1, &b->trickleMs);
        } else if (key == "holdMs") {
            ok = ParseMs(value, 0, &b->holdMs);
        } else if (key == "length") {
            // length uses the same parse, so the tighter bound of 65536 also applies.
            ok = ParseMs(value, 0, &b->length) && b->length <= 65536;
        } else if (key == "termId") {
            ok = value.size() <= 10;
            b->termId = value;
        } else if (key == "message") {
            b->message = value;
        } else if (key == "rawHex") {
            ok = value.size() % 2 == 0 && value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
            b->rawHex = value;
        } else {
            if (error != nullptr)
                *error = "unknown setting \"" + key + "\"";
            return false;
        }
        if (!ok) {
            if (error != nullptr)
                *error = "bad value \"" + value + "\" for \"" + key + "\"";
            return false;
        }
    }
    // Fields merge by name: a later layer replaces only the names it sets and keeps the rest.
    for (const auto& [name, value] : layer.fields)
        b->fields[name] = value;
    return true;
}

SHostSimBehaviour CHostSimScenario::Resolve(std::size_t index, const std::string& tradeType) const
{
    SHostSimBehaviour behaviour;
    // Errors are not reported here, because Validate checks the same layers when the scenario is
    // loaded.
    Apply(m_default, &behaviour, nullptr);
    if (auto it = m_types.find(tradeType); it != m_types.end())
        Apply(it->second, &behaviour, nullptr);
    // A connection past the listed ones gets only the default and trade-type layers.
    if (index < m_connections.size())
        Apply(m_connections[index], &behaviour, nullptr);
    return behaviour;
}

bool CHostSimScenario::Validate(std::string* error) const
{
    if (!m_fileServer.Validate(error))
        return false;
    // One scratch behaviour takes every layer in turn. Only the results of Apply matter here, not
    // the merged values.
    SHostSimBehaviour scratch;
    if (!Apply(m_default, &scratch, error))
        return false;
    for (const auto& [type, layer] : m_types)
        if (!Apply(layer, &scratch, error)) {
            if (error != nullptr)
                *error = "types." + type + ": " + *error;
            return false;
        }
    for (std::size_t i = 0; i < m_connections.size(); ++i)
        if (!Apply(m_connections[i], &scratch, error)) {
            if (error != nullptr)
                *error = "connections[" + std::to_string(i) + "]: " + *error;
            return false;
        }
    return true;
}
