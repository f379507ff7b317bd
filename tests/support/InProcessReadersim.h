#pragma once
// readersim inside the test process: its pseudo-terminal linked as COM`port` of the
// current prefix (use inside a CTempPrefix), the simulator on a thread of its own until
// the object goes.
#include "tools/readersim/ReaderSimPty.h"
#include "tools/readersim/ReaderSimScenarioParser.h"
#include "tools/readersim/ReaderSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class CInProcessReadersim {
public:
    // `scenarioJson` as readersim's --scenario file; empty for a healthy reader.
    CInProcessReadersim(int port, const std::string& scenarioJson)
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
    ~CInProcessReadersim()
    {
        m_simulator->Stop();
        m_thread.join();
    }
    CInProcessReadersim(const CInProcessReadersim&) = delete;
    CInProcessReadersim& operator=(const CInProcessReadersim&) = delete;

    // How many frames with command code `code` the reader received.
    long Received(std::uint8_t code) const
    {
        const auto frames = m_simulator->Received();
        return std::count_if(frames.begin(), frames.end(),
                             [code](const auto& frame) { return frame.size() > 3 && frame[3] == code; });
    }

private:
    std::unique_ptr<CReaderSimPty> m_pty;
    std::unique_ptr<CReaderSimulator> m_simulator;
    std::thread m_thread;
};
