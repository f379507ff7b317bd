#pragma once
#include <cstdint>

class CHostTrade;

// Terminal download: sets the host address and sends the "T1" download with the
// caller's fields; the host transaction stores the confirmed terminal ID. The answer is
// copied into the 595-byte result only when the trade went through: a host failure or
// time-out becomes -101 or -102 and leaves the result untouched.
class CDownloadFlow {
public:
    explicit CDownloadFlow(CHostTrade& hostTrade) : m_hostTrade(hostTrade) {}

    // termId 10, mchData 20, downField1 5, downField2 20, downField3 10 bytes (each
    // read up to an earlier zero byte).
    int Run(char* result, const char* hostIp, std::int32_t hostPort, const char* termId, const char* mchData,
            const char* downField1, const char* downField2, const char* downField3);

private:
    CHostTrade& m_hostTrade;
};
