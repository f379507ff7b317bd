#pragma once
#include "engine/host/FtpReply.h"

#include <cstddef>
#include <string>

// Cuts the bytes of the control connection into replies. Lines end with LF (a CR before
// it is dropped). A line whose fourth character is "-" opens a multi-line reply, which
// ends with the first line that has the same three characters followed by a blank.
//
// The reader holds at most kBufferSize bytes that are not yet a whole line: a peer that
// sends a longer line (an endless reply line) makes it Bad, never a larger buffer.
class CFtpReplyReader {
public:
    static constexpr std::size_t kBufferSize = 4096;

    enum class EStep {
        NeedMore,  // no whole reply yet: Append() more bytes
        Reply,     // a whole reply was taken out
        Bad,       // a line longer than the buffer, or an empty line where a reply starts
    };

    // Bytes the buffer can still take.
    std::size_t Room() const { return kBufferSize - m_buffer.size(); }
    // Takes up to Room() bytes; returns how many it took.
    std::size_t Append(const char* data, std::size_t size);

    // Takes the next whole reply out of the buffered bytes. Bytes after it stay for the
    // next call.
    EStep Next(SFtpReply& reply);

    // Drops everything buffered and any reply in progress.
    void Reset();

private:
    // One whole line out of the buffer, without its line end; false when none is in yet.
    bool TakeLine(std::string& line);

    std::string m_buffer;
    SFtpReply m_pending;
    bool m_inMultiLine = false;
};
