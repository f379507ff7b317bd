/*
 * Checks on request inputs and host responses; each reads only within its view, and the response
 * checks take their field positions from the header table.
 */
#include "engine/host/HostMessageChecks.h"

#include <algorithm>
#include <array>

#include "engine/host/HostMessageLayouts.h"

bool CHostMessageChecks::IsKnownTradeType(std::string_view code)
{
    static constexpr std::array<std::string_view, 16> kCodes{
        "H3", "H4", "T1", "T2", "P1", "F1", "F2", "FC", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "M1"};
    // Only the first two bytes are compared, and exactly: "F1xyz" passes, "f1" fails.
    if (code.size() < 2)
        return false;
    return std::find(kCodes.begin(), kCodes.end(), code.substr(0, 2)) != kCodes.end();
}

bool CHostMessageChecks::IsValidTermId(std::string_view termId)
{
    if (termId.size() < 10)
        return false;
    // Bytes after the tenth are ignored, so "0123456789AB" passes.
    return std::all_of(termId.begin(), termId.begin() + 10, [](char c) { return c >= '0' && c <= '9'; });
}

bool CHostMessageChecks::HasCertNo(std::string_view certNo)
{
    return !certNo.empty() && certNo[0] != '\0';
}

bool CHostMessageChecks::IsResponse(std::string_view message)
{
    constexpr const SWireField& sendType = CHostMessageLayouts::kResponseHeader.At("SndType");
    // A message too short to hold SndType is not a response, so the index never leaves the view.
    return message.size() >= sendType.End() && message[sendType.offset] == 'R';
}

bool CHostMessageChecks::IsAccepted(std::string_view message)
{
    constexpr const CWireLayout& header = CHostMessageLayouts::kResponseHeader;
    constexpr const SWireField& answer = header.At("AnsCode");
    // AnsCode ends at 65, the header length, so the size test keeps the substr inside the message.
    return message.size() >= header.Length() && message.substr(answer.offset, answer.width) == "0000";
}
