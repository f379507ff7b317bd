/*
 * Owns the pseudo-terminal, the simulator on it and the thread that runs it. HangUp stops and
 * joins the thread before the terminal is dropped, so Run() never polls a descriptor that has
 * gone.
 */
#include "tools/readersim/ReaderSimThread.h"

CReaderSimThread::~CReaderSimThread()
{
    HangUp();
}

bool CReaderSimThread::Start(int port, CReaderSimScenario scenario, std::string& error)
{
    // Any earlier reader is taken off first, so one object never drives two threads or two
    // terminals at once.
    HangUp();
    auto pty = std::make_unique<CReaderSimPty>();
    if (!pty->Open(port, error))
        return false;
    m_pty = std::move(pty);
    m_simulator = std::make_unique<CReaderSimulator>(m_pty->MasterFd(), std::move(scenario));
    m_thread = std::thread([this] { m_simulator->Run(); });
    return true;
}

void CReaderSimThread::HangUp()
{
    if (m_thread.joinable()) {
        m_simulator->Stop();
        m_thread.join();
    }
    m_pty.reset();  // closes the master side and removes the link
}

std::vector<CReaderSimThread::Bytes> CReaderSimThread::Received() const
{
    return m_simulator ? m_simulator->Received() : std::vector<Bytes>{};
}
