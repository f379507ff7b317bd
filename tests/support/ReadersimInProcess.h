#pragma once
// readersim inside the test process: its pseudo-terminal linked as COM`port` of the
// current prefix (use inside a CTempPrefix), the simulator on a thread of its own until
// the object goes or the reader hangs up.
#include "engine/reader/ReaderFrame.h"
#include "tools/readersim/ReaderSimPty.h"
#include "tools/readersim/ReaderSimScenarioParser.h"
#include "tools/readersim/ReaderSimulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CReadersimInProcess {
public:
    using Bytes = std::vector<std::uint8_t>;

    // `scenarioJson` as readersim's --scenario file; empty for a healthy reader.
    CReadersimInProcess(int port, const std::string& scenarioJson)
    {
        CReaderSimScenario scenario = CReaderSimScenario::Default();
        std::string error;
        if (!scenarioJson.empty() && !CReaderSimScenarioParser::Parse(scenarioJson, scenario, error))
            ADD_FAILURE() << "scenario: " << error;
        m_pty = std::make_unique<CReaderSimPty>();
        if (!m_pty->Open(port, error))
            ADD_FAILURE() << "pseudo-terminal: " << error;
        m_simulator = std::make_unique<CReaderSimulator>(m_pty->MasterFd(), std::move(scenario));
        m_thread = std::thread([this] { m_simulator->Run(); });
    }
    ~CReadersimInProcess() { Stop(); }
    CReadersimInProcess(const CReadersimInProcess&) = delete;
    CReadersimInProcess& operator=(const CReadersimInProcess&) = delete;

    // The reader goes away: its end of the line closes.
    void HangUp()
    {
        Stop();
        m_pty.reset();
    }

    // Every frame the reader received, whole, in order.
    std::vector<Bytes> Received() const { return m_simulator->Received(); }
    // The data bytes of the received frames with code `code`.
    std::vector<Bytes> DataOf(std::uint8_t code) const
    {
        std::vector<Bytes> out;
        for (const Bytes& frame : Received())
            if (frame.size() > CReaderFrame::Overhead && frame[CReaderFrame::CodeOffset] == code)
                out.emplace_back(frame.begin() + CReaderFrame::DataOffset, frame.end() - CReaderFrame::TrailerSize);
        return out;
    }

private:
    void Stop()
    {
        if (m_thread.joinable()) {
            m_simulator->Stop();
            m_thread.join();
        }
    }

    std::unique_ptr<CReaderSimPty> m_pty;
    std::unique_ptr<CReaderSimulator> m_simulator;
    std::thread m_thread;
};
