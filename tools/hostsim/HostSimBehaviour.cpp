/*
 * Maps each fault of the simulated host to its text name and back, through one table of twelve
 * pairs searched in both directions.
 */
#include "tools/hostsim/HostSimBehaviour.h"

#include <array>
#include <utility>

namespace {

// The array size must match the number of pairs; a fault left out of the table cannot be parsed
// and prints as '?'.
constexpr std::array<std::pair<EHostSimFault, const char*>, 12> kFaultNames{{
    {EHostSimFault::None, "none"},
    {EHostSimFault::WrongSendType, "wrong-send-type"},
    {EHostSimFault::CloseBeforeResponse, "close-before-response"},
    {EHostSimFault::CloseMidResponse, "close-mid-response"},
    {EHostSimFault::CloseAfterResponse, "close-after-response"},
    {EHostSimFault::ResetAfterResponse, "reset-after-response"},
    {EHostSimFault::ShortResponse, "short-response"},
    {EHostSimFault::Silent, "silent"},
    {EHostSimFault::Trickle, "trickle"},
    {EHostSimFault::NoEndMark, "no-end-mark"},
    {EHostSimFault::EndMarkWithoutCr, "end-mark-without-cr"},
    {EHostSimFault::WrongEndMark, "wrong-end-mark"},
}};

} // namespace

// Exact, case-sensitive match; fault is written only on a match, so on false the caller's value
// stays as it was.
bool SHostSimBehaviour::ParseFault(const std::string& name, EHostSimFault* fault)
{
    for (const auto& [value, text] : kFaultNames)
        if (name == text) {
            *fault = value;
            return true;
        }
    return false;
}

// Gives '?' for any value not found in the table.
const char* SHostSimBehaviour::FaultName(EHostSimFault fault)
{
    for (const auto& [value, text] : kFaultNames)
        if (value == fault)
            return text;
    return "?";
}
