/*
 * Buffers the bytes of the control connection and cuts them into whole replies. Append copies only
 * as many bytes as the fixed buffer has room for, TakeLine peels one LF-ended line off the front,
 * and Next folds lines into m_pending until a reply closes. Callers alternate Append and Next
 * until Next stops returning Reply. A multi-line reply that is still open carries over between
 * calls in m_pending and m_inMultiLine.
 */
#include "engine/host/FtpReplyReader.h"

#include <algorithm>

namespace {

constexpr std::size_t kCodeLength = 3;

// The last line of a multi-line reply: the same three characters, then a blank.
bool EndsMultiLine(const std::string& line, const std::string& code)
{
    return line.size() > kCodeLength && line.compare(0, kCodeLength, code) == 0 && line[kCodeLength] == ' ';
}

} // namespace

std::size_t CFtpReplyReader::Append(const char* data, std::size_t size)
{
    const std::size_t taken = std::min(size, Room());
    m_buffer.append(data, taken);
    return taken;
}

bool CFtpReplyReader::TakeLine(std::string& line)
{
    const std::size_t end = m_buffer.find('\n');
    if (end == std::string::npos)
        return false;
    line.assign(m_buffer, 0, end);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    m_buffer.erase(0, end + 1);
    return true;
}

CFtpReplyReader::EStep CFtpReplyReader::Next(SFtpReply& reply)
{
    std::string line;
    while (TakeLine(line)) {
        if (!m_inMultiLine) {
            if (line.empty())
                return EStep::Bad;
            m_pending = SFtpReply{};
            m_pending.code = line.substr(0, kCodeLength);
            m_pending.replyClass = line[0] - '0';
            m_pending.firstLine = line;
            m_pending.lastLine = line;
            // "220-Welcome" opens a multi-line reply, while "220" alone or "220 Ready" is a whole
            // reply by itself.
            m_inMultiLine = line.size() > kCodeLength && line[kCodeLength] == '-';
        } else {
            m_pending.lastLine = line;
            // Inside a multi-line reply, lines such as "220-more" or "  text" only replace
            // lastLine; the first "220 " line closes it.
            m_inMultiLine = !EndsMultiLine(line, m_pending.code);
        }
        if (!m_inMultiLine) {
            reply = std::move(m_pending);
            m_pending = SFtpReply{};
            return EStep::Reply;
        }
    }
    // A buffer full of one unfinished line can never become a reply.
    return Room() == 0 ? EStep::Bad : EStep::NeedMore;
}

void CFtpReplyReader::Reset()
{
    m_buffer.clear();
    m_pending = SFtpReply{};
    m_inMultiLine = false;
}
