#pragma once

// What a host exchange or host operation ended with: the exchange completed (whether
// the host accepted is in the response's answer code), it failed (inputs refused, no
// connection, a broken exchange), it timed out, or the operation had no certification
// number to send.
enum class EHostResult : int {
    Ok = 0,
    Failed = -1,
    TimedOut = -2,
    NoCertNo = -3,
};
