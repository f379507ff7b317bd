/*
 * Records events under one mutex, both into memory and into a record file that is flushed line by
 * line when one is open. Notes for people go to stdout without the lock and are dropped when
 * quiet.
 */
#include "tools/hostsim/HostSimRecorder.h"

#include "platform/HexText.h"

CHostSimRecorder::~CHostSimRecorder()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool CHostSimRecorder::OpenFile(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // Opening a second file closes the first. After a failed open there is no file, but events
    // still go to memory.
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = std::fopen(path.c_str(), "w");
    return m_file != nullptr;
}

std::string CHostSimRecorder::ToHex(const std::string& bytes)
{
    return CHexText::Encode(bytes);
}

void CHostSimRecorder::Event(std::size_t connection, const std::string& kind, const std::string& bytes)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back({connection, kind, bytes});
    if (m_file != nullptr) {
        // Example line: connection 3, kind "ack" and bytes "AB" give "3 ack 4142".
        std::fprintf(m_file, "%zu %s %s\n", connection, kind.c_str(), ToHex(bytes).c_str());
        std::fflush(m_file);
    }
}

void CHostSimRecorder::Note(std::size_t connection, const std::string& utf8)
{
    if (m_quiet)
        return;
    std::printf("[%zu] %s\n", connection, utf8.c_str());
    std::fflush(stdout);
}

std::vector<CHostSimRecorder::SEvent> CHostSimRecorder::Events() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so a caller can read it while connections keep adding events.
    return m_events;
}
