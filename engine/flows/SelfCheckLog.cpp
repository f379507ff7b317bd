/*
 * Writes self-check results to one log file per local day. UpdateTodayPath creates the directory
 * and stores the dated file name, and Append, which uses that stored path, adds one line per
 * check. A line holds the local date and time, the mode's CP949 word, the status's first character
 * and up to 20 message characters, separated by "/" and ended by CR LF.
 */
#include "engine/flows/SelfCheckLog.h"

#include "platform/Cp949.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace {

constexpr std::size_t kMessageWidth = 20;

std::tm LocalTime(std::time_t when)
{
    std::tm local{};
    ::localtime_r(&when, &local);
    return local;
}

// The record after the time: mode, "/", the status's first character, "/", the message.
std::string Record(CSelfCheckLog::EMode mode, std::string_view status, std::string_view message)
{
    static const std::string automatic = CCp949::FromUtf8("자동");
    static const std::string manual = CCp949::FromUtf8("수동");
    std::string record = mode == CSelfCheckLog::EMode::Automatic ? automatic : manual;
    record += '/';
    // An empty status, or one starting with a zero byte, gives a space; "00" gives '0'.
    record += status.empty() || status[0] == '\0' ? ' ' : status[0];
    record += '/';
    message = message.substr(0, kMessageWidth);
    // find returns npos when there is no zero byte, and substr then keeps the whole 20-character
    // cut.
    message = message.substr(0, message.find('\0'));
    for (char c : message)
        // A line break from the reader would otherwise split one check into two lines.
        record += (c == '\r' || c == '\n') ? ' ' : c;
    return record;
}

struct SFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

const std::filesystem::path& CSelfCheckLog::UpdateTodayPath(std::time_t now)
{
    const std::filesystem::path directory = Directory();
    std::error_code ec;
    std::filesystem::create_directory(directory, ec); // a failure shows when the line is written
    const std::tm day = LocalTime(now);
    char name[64]; // room for any year the clock gives
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    std::snprintf(name, sizeof(name), "Zezer %04d%02d%02d.bin", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    m_todayPath = directory / name;
    return m_todayPath;
}

bool CSelfCheckLog::Append(std::time_t now, EMode mode, std::string_view status, std::string_view message) const
{
    const std::tm at = LocalTime(now);
    char stamp[96];
    std::snprintf(stamp, sizeof(stamp), "%04d.%02d.%02d/%02d:%02d:%02d/", at.tm_year + 1900, at.tm_mon + 1,
                  at.tm_mday, at.tm_hour, at.tm_min, at.tm_sec);
    const std::string line = stamp + Record(mode, status, message) + "\r\n";

    // The file is opened in binary append mode for every line, so the CR LF is written unchanged
    // and lines from separate calls follow one another.
    std::unique_ptr<std::FILE, SFileCloser> file(std::fopen(m_todayPath.c_str(), "ab"));
    if (!file)
        return false;
    const bool written = std::fwrite(line.data(), 1, line.size(), file.get()) == line.size();
    // Released before closing so that the close's own result counts, since it covers flushing the
    // buffered line, and so that the deleter does not close the file a second time.
    return std::fclose(file.release()) == 0 && written;
}
