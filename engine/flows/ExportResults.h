#pragma once
#include "engine/flows/ReaderOpsResult.h"

// The one place where the results of the layers below become the exports' result codes
// (RZ_* of the public header), one function per layer.
class CExportResults {
public:
    // PortNotOpened -1, ReaderFailed -2, NotSent -3, ReplyWrong -4, HostFailed -101,
    // HostTimedOut -102.
    static int FromReaderOps(EReaderOpsResult result);
};
