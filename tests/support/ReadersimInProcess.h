#pragma once
// readersim inside the test process, started from a scenario's JSON text: its
// pseudo-terminal linked as COM`port` of the current prefix (use inside a CTempPrefix),
// running until the object goes or the reader hangs up.
#include "engine/reader/ReaderFrame.h"
#include "tools/readersim/ReaderSimScenarioParser.h"
#include "tools/readersim/ReaderSimThread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class CReadersimInProcess {
public:
    using Bytes = CReaderSimThread::Bytes;

    // `scenarioJson` as readersim's --scenario file; empty for a healthy reader.
    CReadersimInProcess(int port, const std::string& scenarioJson)
    {
        CReaderSimScenario scenario = CReaderSimScenario::Default();
        std::string error;
        if (!scenarioJson.empty() && !CReaderSimScenarioParser::Parse(scenarioJson, scenario, error))
            ADD_FAILURE() << "scenario: " << error;
        if (!m_reader.Start(port, std::move(scenario), error))
            ADD_FAILURE() << "pseudo-terminal: " << error;
    }

    // The reader goes away: its end of the line closes.
    void HangUp() { m_reader.HangUp(); }

    // Every frame the reader received, whole, in order.
    std::vector<Bytes> Received() const { return m_reader.Received(); }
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
    CReaderSimThread m_reader;
};
