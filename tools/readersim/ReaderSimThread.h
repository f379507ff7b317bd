#pragma once
#include "tools/readersim/ReaderSimPty.h"
#include "tools/readersim/ReaderSimScenario.h"
#include "tools/readersim/ReaderSimulator.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

// The simulated reader inside the calling process: its pseudo-terminal linked as
// $RIVARUVERO_PREFIX/dosdevices/comN, the simulator running on a thread of its own until
// the object goes. HangUp() takes the reader off the line while the engine may still hold
// the port open, as a pulled cable would.
class CReaderSimThread {
public:
    using Bytes = CReaderSimulator::Bytes;

    CReaderSimThread() = default;
    ~CReaderSimThread();
    CReaderSimThread(const CReaderSimThread&) = delete;
    CReaderSimThread& operator=(const CReaderSimThread&) = delete;

    // False with a reason in `error` when the terminal or its link could not be made.
    bool Start(int port, CReaderSimScenario scenario, std::string& error);
    // Stops the simulator and closes its end of the line: the engine's side sees a hang-up.
    void HangUp();

    // Every frame received so far (kept after a hang-up).
    std::vector<Bytes> Received() const;

private:
    std::unique_ptr<CReaderSimPty> m_pty;
    std::unique_ptr<CReaderSimulator> m_simulator;
    std::thread m_thread;
};
