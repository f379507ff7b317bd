#pragma once
#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// The local firmware file "C:\Zezer\ZEZER_FIRMWARE.BIN" ($PREFIX/drive_c/Zezer/...): written
// by the file transfer, read and removed by the reader's firmware update. It lives only
// between the two. "Hidden" here is a file only its owner can read or write (mode 0600).
class CFirmwareFile {
public:
    // The largest firmware file taken (8 MiB). Its length and the last block's running
    // count stay below the 10 000 000 the reader's seven digits can carry.
    static constexpr std::size_t kMaxBytes = 8u * 1024u * 1024u;

    static std::filesystem::path Directory();
    static std::filesystem::path Path();

    // Removes the file; true when it is gone (or was never there).
    static bool Remove();
    // Removes the file, creates its directory and a new, empty file
    // of mode 0600, open for writing. Invalid on failure.
    static CUniqueFd Create();

    enum class ERead { Ok, Missing, Unreadable, Empty, TooLarge };
    // The whole file, at most kMaxBytes.
    static ERead Read(std::vector<std::uint8_t>& bytes);
};
