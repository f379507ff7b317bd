#pragma once
// Runs the hostsim program for one test: a scenario file and a record file in a
// temporary directory, the port read from its first line, stopped and removed at the
// end of the test.
#include "support/ProgramRun.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class CHostsimProcess {
public:
    struct SRecord {
        int connection = 0;
        std::string kind; // "request", "ack", "extra"
        std::string bytes;
    };

    static std::string Program() { return RZ_BINARY_DIR "/tools/hostsim/hostsim"; }

    // scenarioJson empty: no --scenario (approve everything).
    explicit CHostsimProcess(const std::string& scenarioJson = "", std::vector<std::string> extraArgs = {})
    {
        std::vector<std::string> args = {Program(), "--port", "0", "--record", (m_dir.Path() / "record.txt").string()};
        if (!scenarioJson.empty()) {
            std::ofstream(m_dir.Path() / "scenario.json") << scenarioJson;
            args.push_back("--scenario");
            args.push_back((m_dir.Path() / "scenario.json").string());
        }
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        m_run = std::make_unique<CProgramRun>(args, m_dir.Path() / "out.txt");
        m_port = m_run->AwaitPort();
    }

    int Port() const { return m_port; }
    // Ends the program (SIGTERM, then SIGKILL after 3 s); returns its exit status or -1.
    int Stop() { return m_run->Stop(); }
    // Waits (at most waitMs) for the program to end by itself; returns its exit status or -1.
    int AwaitExit(int waitMs)
    {
        const int status = m_run->AwaitExit(waitMs);
        return status == CProgramRun::kRunning ? -1 : status;
    }
    std::string Output() const { return m_run->Output(); }

    std::vector<SRecord> Records() const
    {
        std::vector<SRecord> records;
        std::istringstream lines(CProgramRun::ReadFile(m_dir.Path() / "record.txt"));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            SRecord r;
            std::string hex;
            fields >> r.connection >> r.kind >> hex;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
                r.bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            records.push_back(r);
        }
        return records;
    }

    std::vector<std::string> Requests() const
    {
        std::vector<std::string> requests;
        for (const SRecord& r : Records())
            if (r.kind == "request")
                requests.push_back(r.bytes);
        return requests;
    }

private:
    CTempDir m_dir{"rzhostsim"};
    std::unique_ptr<CProgramRun> m_run;
    int m_port = 0;
};
