#pragma once
// A reader on a pseudo-terminal (see CPtyPeer) that answers each request with the frame
// mapped to its code; a missing or empty frame is silence. The answers may change between
// operations.
#include "support/PtyPeer.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class CScriptedReader {
public:
    using Bytes = CPtyPeer::Bytes;
    using Answers = std::map<std::uint8_t, Bytes>;

    CScriptedReader(int port, Answers answers)
        : m_answers(std::move(answers)), m_peer(port, [this](const Bytes& frame) { return Reply(frame); })
    {
    }

    void SetAnswer(std::uint8_t code, Bytes answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers[code] = std::move(answer);
    }

    CPtyPeer& Peer() { return m_peer; }

private:
    std::vector<CPtyPeer::SReply> Reply(const Bytes& frame)
    {
        std::lock_guard lock(m_mutex);
        const auto it = frame.size() > CReaderFrame::CodeOffset ? m_answers.find(frame[CReaderFrame::CodeOffset])
                                                                 : m_answers.end();
        if (it == m_answers.end() || it->second.empty())
            return {};
        return {{it->second}};
    }

    std::mutex m_mutex;
    Answers m_answers;
    CPtyPeer m_peer;  // last: its thread ends before the answers go
};
