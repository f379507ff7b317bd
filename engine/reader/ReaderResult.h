#pragma once

// What a reader link operation or reader command ended with (the reader subsystem's own
// values): success, port not open, already open, ESC (cancelled), EOT instead of the
// answer, open failed, nothing within the wait limit, malformed frame or unexpected
// answer. A one-frame poll also knows "still in progress".
enum class EReaderResult : int {
    Ok = 0,
    NotOpen = 2,
    AlreadyOpen = 3,
    Cancelled = 4,
    Ended = 5,
    OpenFailed = 6,
    Silence = 7,
    Bad = 8,
    InProgress = -1,
};
