#pragma once

// What a firmware file transfer ended with: the file is in place, or it is not (and no
// partly written file is left behind).
enum class EFtpResult : int {
    Ok = 0,
    Failed = -1,
};
