#pragma once
// Runs the readersim program on COM`port` of the current prefix for one test (use inside
// a CTempPrefix): a scenario and a record file in a temporary directory, stopped at the
// end of the test at the latest.
#include "support/ProgramRun.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class CReadersimProcess {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit CReadersimProcess(int port, const std::string& scenarioJson = "")
    {
        std::vector<std::string> args = {RZ_BINARY_DIR "/tools/readersim/readersim", "--port", std::to_string(port),
                                         "--record", (m_dir.Path() / "record.txt").string()};
        if (!scenarioJson.empty()) {
            std::ofstream(m_dir.Path() / "scenario.json") << scenarioJson;
            args.push_back("--scenario");
            args.push_back((m_dir.Path() / "scenario.json").string());
        }
        m_run = std::make_unique<CProgramRun>(args, m_dir.Path() / "out.txt");
        m_run->AwaitLine(" ready at ");
    }

    bool Ready() const { return Output().find(" ready at ") != std::string::npos; }
    std::string Output() const { return m_run->Output(); }
    int Stop() { return m_run->Stop(); }

    // The frames the reader received, STX to check byte, in order. The simulator records
    // a frame after answering it, so this waits (bounded) for `atLeast` frames.
    std::vector<Bytes> Frames(std::size_t atLeast = 0) const
    {
        for (int i = 0; i < 500 && Parse().size() < atLeast; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Parse();
    }

    // The code byte of each frame received, in order (waiting as Frames does).
    std::vector<int> Codes(std::size_t atLeast = 0) const
    {
        std::vector<int> codes;
        for (const Bytes& frame : Frames(atLeast))
            if (frame.size() >= 4)
                codes.push_back(frame[3]);
        return codes;
    }

private:
    std::vector<Bytes> Parse() const
    {
        std::vector<Bytes> frames;
        std::istringstream lines(CProgramRun::ReadFile(m_dir.Path() / "record.txt"));
        for (std::string line; std::getline(lines, line);) {
            Bytes frame;
            std::string hex;
            for (char c : line)
                if (std::isxdigit(static_cast<unsigned char>(c)))
                    hex += c;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
                frame.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            frames.push_back(frame);
        }
        return frames;
    }

    CTempDir m_dir{"rzreadersim"};
    std::unique_ptr<CProgramRun> m_run;
};
