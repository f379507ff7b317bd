#pragma once
#include "platform/Prefix.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

// The reader's self-protection history: one file per local day under C:\Zezer\Scr, text in
// CP949, one line per check that reached the reader, appended and ended by CR LF:
//
//   "2026.12.07/" "14:03:59/" mode "/" first character of the status "/" message
//
// where mode is "자동" (before a trade) or "수동" (on request), four CP949 bytes.
class CSelfCheckLog {
public:
    enum class EMode { Automatic, Manual };

    static constexpr std::string_view kDirectory = "C:\\Zezer\\Scr";

    // The folder of the history files in the prefix.
    static std::filesystem::path Directory() { return CPrefix::FromWindowsPath(kDirectory); }
    // The name the history viewer asks for: the day as given, with the ending ".Bin" (the
    // files are written ending in ".bin"; names match without regard to case).
    static std::string ViewerFileName(std::string_view day) { return "Zezer " + std::string(day) + ".Bin"; }

    // Today's file for the local date of `now`, creating the folder (its last level only)
    // when it is missing. The path is kept for the next Append.
    const std::filesystem::path& UpdateTodayPath(std::time_t now);

    // Appends one line to today's file, stamped with the local date and time of `now`.
    // `status` is the reader's status code (only its first character is kept) and
    // `message` its message text, read up to a zero byte. False when the line could not
    // be written.
    bool Append(std::time_t now, EMode mode, std::string_view status, std::string_view message) const;

private:
    std::filesystem::path m_todayPath;
};
