#pragma once

// What a reader maintenance operation of CReaderOps ended with: each step of its reader
// session has its own failure, and the key renewal adds the host's. CExportResults turns
// them into the exports' result codes.
enum class EReaderOpsResult {
    Ok,
    PortNotOpened,  // the port did not open
    ReaderFailed,   // the reset, or the card accept or eject command, failed
    NotSent,        // the request did not go out (key renewal: no certification number)
    ReplyWrong,     // the reply was missing or wrong
    HostFailed,     // key renewal: the host exchange failed
    HostTimedOut,   // key renewal: the host exchange timed out
};
