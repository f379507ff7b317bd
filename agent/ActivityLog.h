#pragma once
#include "platform/Clock.h"

#include <filesystem>
#include <string>
#include <string_view>

// The agent's dated activity log, C:\Zezer\Log\ZezerAuth YYYYMMDD.log. Each entry is a
// time-stamp line "[YYYY.MM.DD hh:mm:ss.mmm]" and the entry's text line, each ended by
// a line feed. An operation fixes the file once at its start, so everything it logs goes
// to the file of the day it began, even past midnight. Never fails visibly: an entry
// that cannot be written is dropped and the operation goes on.
class CActivityLog {
public:
    explicit CActivityLog(const CClock& clock = CClock::System()) : m_clock(clock) {}

    // Fixes the file for today and creates the log folder when it is missing (only that
    // last level: without C:\Zezer there is no log).
    void SetFileForToday();

    // Opens the file, appends the time stamp and `text` (CP949 bytes), closes it again.
    // False when the entry was dropped (no file fixed yet, or it cannot be opened).
    bool Append(std::string_view text);

    // The file fixed by the last SetFileForToday(), empty before the first.
    const std::filesystem::path& File() const { return m_file; }

    static std::filesystem::path Folder();
    static std::string FileName(const CClock::SLocal& day);
    static std::string StampLine(const CClock::SLocal& when);

private:
    const CClock& m_clock;
    std::filesystem::path m_file;
};
