#pragma once
#include <cstdint>

class CFirmwareUpdater;
class CFtpFetch;
class CHostTrade;
class CReaderOps;

// The reader's firmware renewal ("T2"): the reader's firmware information, the host's
// answer whether and where new firmware is, the reader's authorisation of it, two
// fetches of the firmware file from the file server the host named (both must succeed),
// and the update of the reader.
//
// Results: a reader step's code; -101 or -102 for a failed or timed-out host exchange
// (returned at once, the record untouched); -3 when the reader gave no identification to
// send; otherwise the last step's result (the authorisation when the host's answer code
// is not "0000", else a failed fetch's -1 or the update's own code). Once the host has
// answered, its answer code and message go into the 145-byte record (offsets 61 and 65)
// whatever follows. The reader's replies and the host's answer are wiped on every path.
class CFirmwareFlow {
public:
    CFirmwareFlow(CReaderOps& readerOps, CHostTrade& hostTrade, CFtpFetch& fetch, CFirmwareUpdater& updater)
        : m_readerOps(readerOps), m_hostTrade(hostTrade), m_fetch(fetch), m_updater(updater)
    {
    }

    // swVersion 4, termId 10, mchData 20 bytes (each read up to an earlier zero byte).
    int Run(char* result, const char* swVersion, int readerPort, const char* hostIp, std::int32_t hostPort,
            const char* termId, const char* mchData);

private:
    // The fetches and the update, after the host said "0000".
    int Renew(int readerPort, const char* answer);

    CReaderOps& m_readerOps;
    CHostTrade& m_hostTrade;
    CFtpFetch& m_fetch;
    CFirmwareUpdater& m_updater;
};
