#pragma once
#include <string_view>

// The checks applied to host request inputs and to host responses. Each takes any
// number of bytes and never looks past them: a value too short for its check fails.
class CHostMessageChecks {
public:
    // Download type-code check: the first two bytes are one of "H3", "H4", "T1", "T2",
    // "P1", "F1", "F2", "FC", "F3" to "F9", "M1" (exactly, upper case).
    static bool IsKnownTradeType(std::string_view code);

    // Terminal ID check: the first 10 bytes are decimal digits.
    static bool IsValidTermId(std::string_view termId);

    // The reader's identification block (CertNo) is present: its first byte is not zero.
    static bool HasCertNo(std::string_view certNo);

    // Response kind: the header's SndType is "R".
    static bool IsResponse(std::string_view message);

    // Accepted: the message holds a whole header and its AnsCode is "0000".
    static bool IsAccepted(std::string_view message);
};
