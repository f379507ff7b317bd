#pragma once
#include "platform/UniqueFd.h"
#include "tools/readersim/SimulatedReader.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// Runs a CSimulatedReader on a line (the master side of a pseudo-terminal): reads the
// engine's frames, records each one, and sends the answers at their times. One thread
// runs Run(); Stop() may be called from any thread or from a signal handler.
class CReaderSimulator {
public:
    using Bytes = CSimulatedReader::Bytes;

    CReaderSimulator(int lineFd, CReaderSimScenario scenario);
    ~CReaderSimulator();
    CReaderSimulator(const CReaderSimulator&) = delete;
    CReaderSimulator& operator=(const CReaderSimulator&) = delete;

    // One line per frame received and sent (nullptr: quiet). Card data is never printed.
    void SetLog(std::ostream* log) { m_log = log; }
    // Every frame received, as upper-case hexadecimal, one frame per line.
    bool SetRecordFile(const std::string& path, std::string& error);

    // Until Stop() or, when limitMs > 0, until that much time has passed.
    void Run(int limitMs = 0);
    void Stop();

    std::vector<Bytes> Received() const;

private:
    void OnBytes(const std::uint8_t* bytes, std::size_t n);
    void OnFrame(const Bytes& frame, bool malformed, std::size_t dataLength);
    void Write(const Bytes& bytes);
    void Print(const std::string& line);

    int m_fd;
    CUniqueFd m_wake;  // eventfd that ends Run()
    CSimulatedReader m_reader;
    std::ostream* m_log = nullptr;
    std::ofstream m_record;
    mutable std::mutex m_mutex;
    std::vector<Bytes> m_received;
    Bytes m_lastGood;  // what a NAK from the engine asks for again
    std::vector<std::uint8_t> m_rx;
    struct SPlan;
    std::unique_ptr<SPlan> m_plan;  // pending answers and the frame parser
};
