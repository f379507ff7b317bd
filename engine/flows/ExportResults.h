#pragma once
#include "engine/flows/CardWindows.h"
#include "engine/flows/FirmwareUpdater.h"
#include "engine/flows/ReaderOpsResult.h"
#include "engine/host/FtpResult.h"
#include "engine/host/HostResult.h"

// The one place where the results of the layers below become the exports' result codes
// (RZ_* of the public header), one function per layer.
class CExportResults {
public:
    // A host result as the flows report it: Failed -101, TimedOut -102, NoCertNo -3.
    static int FromHost(EHostResult result);
    // The cheque inquiry hands the host layer's own codes through unmapped (0, -1, -2).
    static int FromHostUnmapped(EHostResult result);
    // A reader maintenance operation: PortNotOpened -1, ReaderFailed -2, NotSent -3,
    // ReplyWrong -4, HostFailed -101, HostTimedOut -102.
    static int FromReaderOps(EReaderOpsResult result);
    // A customer window's end as the flows report it: its own code (-1 to -5, 0 done).
    static int FromWindow(EWindowResult result);
    // The firmware file transfer: Failed -1 (the same number as a port that did not open).
    static int FromFetch(EFtpResult result);
    // The reader's firmware update: its own code (-1, -2, -4, -5, 0 done).
    static int FromFirmwareUpdate(EFirmwareUpdateResult result);
};
