/*
 * Writes dated log entries. SetFileForToday picks the day's file from the clock and makes the
 * folder; each Append then opens that file, writes a stamp line and the text, and closes it.
 */
#include "agent/ActivityLog.h"

#include "platform/Prefix.h"
#include "platform/UniqueFd.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::filesystem::path CActivityLog::Folder()
{
    return CPrefix::FromWindowsPath("C:\\Zezer\\Log");
}

std::string CActivityLog::FileName(const CClock::SLocal& day)
{
    char name[64];
    // Zero-padded, so month 3 and day 7 give 03 and 07.
    std::snprintf(name, sizeof(name), "ZezerAuth %04d%02d%02d.log", day.year, day.month, day.day);
    return name;
}

std::string CActivityLog::StampLine(const CClock::SLocal& when)
{
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "[%02d.%02d.%02d %02d:%02d:%02d.%03d]\n", when.year, when.month, when.day,
                  when.hour, when.minute, when.second, when.millisecond);
    return stamp;
}

void CActivityLog::SetFileForToday()
{
    const std::filesystem::path folder = Folder();
    // One level only, as the log has always done: a missing parent is not made.
    ::mkdir(folder.c_str(), 0755);
    m_file = folder / FileName(m_clock.LocalNow());
}

bool CActivityLog::Append(std::string_view text)
{
    if (m_file.empty())
        return false;
    CUniqueFd file(::open(m_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!file.Valid())
        return false;
    std::string entry = StampLine(m_clock.LocalNow());
    entry.append(text);
    entry.push_back('\n');
    // Both lines in one write where the system allows, so entries stay whole.
    std::size_t written = 0;
    while (written < entry.size()) {
        // Short writes go on from where the last one stopped; an error returns false and leaves
        // what was already written in the file.
        const ssize_t n = ::write(file.Get(), entry.data() + written, entry.size() - written);
        if (n < 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}
