#pragma once

// What a customer window routine returns.
enum EWindowResult : int {
    kWindowDone = 0,             // answer received (or the window was confirmed)
    kWindowNotOpened = -1,       // the reader port could not be opened
    kWindowResetFailed = -2,     // the reader reset failed
    kWindowStartFailed = -3,     // the card read or start command failed
    kWindowEndedOtherwise = -4,  // ended otherwise than by cancel or close (Enter); for the
                                 // windowless continuations: no usable card answer
    kWindowCancelled = -5,       // cancel, time limit, or no valid answer from the reader
};
