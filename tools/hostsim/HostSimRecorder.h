#pragma once
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// Everything the simulated host got and did. Each event goes to memory, to the record
// file when one is open (one line per event: connection number, kind, bytes as
// hexadecimal; flushed at once so that a test can read it while the host runs), and
// as a short line for people to stdout. The record file holds requests as sent,
// card data included: keep it only as long as the test that reads it.
class CHostSimRecorder {
public:
    struct SEvent {
        std::size_t connection;
        std::string kind; // "request", "ack", "extra"
        std::string bytes;
    };

    CHostSimRecorder() = default;
    ~CHostSimRecorder();
    CHostSimRecorder(const CHostSimRecorder&) = delete;
    CHostSimRecorder& operator=(const CHostSimRecorder&) = delete;

    bool OpenFile(const std::string& path);
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    void Event(std::size_t connection, const std::string& kind, const std::string& bytes);
    // A line for people only (UTF-8).
    void Note(std::size_t connection, const std::string& utf8);

    std::vector<SEvent> Events() const;

    static std::string ToHex(const std::string& bytes);

private:
    mutable std::mutex m_mutex;
    std::vector<SEvent> m_events;
    std::FILE* m_file = nullptr;
    bool m_quiet = false;
};
