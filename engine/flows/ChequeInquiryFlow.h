#pragma once
#include <cstdint>

class CHostTrade;

// Cheque inquiry: sets the host address on the cheque inquiry's own host transaction
// object and sends "C1" with the seven cheque fields. The host layer's result is
// returned unchanged (-1 and -2 are not mapped).
class CChequeInquiryFlow {
public:
    explicit CChequeInquiryFlow(CHostTrade& hostTrade) : m_hostTrade(hostTrade) {}

    // result 175 bytes; termId 10, mchData 20, cheque fields 1, 8, 6, 2, 8, 6, 14 bytes.
    int Run(char* result, const char* hostIp, std::int32_t hostPort, const char* termId, const char* mchData,
            const char* bill1, const char* bill2, const char* bill3, const char* bill4, const char* bill5,
            const char* bill6, const char* bill7);

private:
    CHostTrade& m_hostTrade;
};
