#pragma once
#include "engine/flows/SelfCheckLog.h"

#include <ctime>
#include <functional>
#include <string>

class CCardWindows;
class CReaderOps;

// The reader's self-protection check: the reader runs its integrity self-test, every
// answer goes into the day's history file, and a failure shows the reader-failure notice.
//
// Automatic mode runs before a trade and skips the reader when a check passed earlier on
// the same local day; a check that failed never counts, so the next trade tries again.
// Manual mode always asks the reader.
class CSelfProtectionCheck {
public:
    using FClock = std::function<std::time_t()>;

    explicit CSelfProtectionCheck(CReaderOps& reader);
    CSelfProtectionCheck(const CSelfProtectionCheck&) = delete;
    CSelfProtectionCheck& operator=(const CSelfProtectionCheck&) = delete;

    // The local time source (the system clock unless replaced).
    void SetClock(FClock clock);

    // 0 passed (or skipped); -1 to -4 the reader could not be asked (nothing written);
    // -7 the reader reported a failure (line written, notice shown through `windows`).
    int Run(int readerPort, bool automatic, CCardWindows& windows);

private:
    CReaderOps& m_reader;
    CSelfCheckLog m_log;
    FClock m_clock;
    std::string m_passedDay; // YYYYMMDD of today's passed check; empty after a failure
};
