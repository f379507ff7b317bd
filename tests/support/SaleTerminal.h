#pragma once
// The whole terminal as the demo runs it, for one test: a fresh prefix, hostsim approving
// everything, readersim on COM1 with the sale scenario (reader and customer pad in one
// device), the agent program working in the prefix, and poscli as the POS. Every program
// is stopped at the end of the test at the latest.
#include "config/ConfigStore.h"
#include "platform/Cp949.h"
#include "support/ProgramRun.h"
#include "support/ReadersimProcess.h"
#include "support/TempPrefix.h"
#include "tests/tools/HostsimProcess.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class CSaleTerminal {
public:
    // The sale scenario's card: the reader hands out only the masked card number text;
    // the full number travels inside its card data blocks.
    static constexpr const char* kCardNumber = "9411237654321987";
    static constexpr const char* kMaskedCardNumber = "941123******1987";
    static constexpr const char* kScenario = RZ_SOURCE_DIR "/tools/readersim/scenario-sale.json";
    static constexpr int kNoSignatureLimit = 50000; // NOCVM "5"

    // One reply as poscli printed it: its output and its fields by title (UTF-8).
    struct SReply {
        int exitStatus = -1;
        std::string output;
        std::map<std::string, std::string> fields;
        std::string Field(const std::string& title) const
        {
            const auto it = fields.find(title);
            return it == fields.end() ? std::string() : it->second;
        }
    };

    // `autoSignSeconds` is the signature window's wait after the pen is lifted;
    // `readerScenario` (JSON) replaces the sale scenario; `hostScenario` (JSON), when
    // given, replaces the host's "approve everything".
    explicit CSaleTerminal(int autoSignSeconds = 1, const std::string& readerScenario = ReadScenario(),
                           const std::string& hostScenario = "")
        : m_host(hostScenario), m_reader(1, readerScenario)
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (m_host.Port() <= 0 || !m_reader.Ready())
            return;
        const std::pair<const char*, std::string> settings[] = {
            {"IP", "127.0.0.1"},
            {"SNETPORT", std::to_string(m_host.Port())},
            {"TERMID", "3148995292"},
            {"SPORT1", "COM1"},
            {"SPORT2", "COM1"},
            {"SICPADYN", CCp949::FromUtf8("사용안함")},
            {"STOUCHSIGN", CCp949::FromUtf8("사용안함")},
            {"NOCVM", "5"},
            {"POPUP", "30"},
            {"AUTOSIGN", std::to_string(autoSignSeconds)},
        };
        for (const auto& [name, value] : settings)
            if (!CConfigStore::WriteProfileString("CONFIG", name, value))
                return;
        StartAgent();
    }

    // Stops the agent and starts it again in the same prefix; true when it listens again.
    bool RestartAgent()
    {
        m_agent->Stop();
        StartAgent();
        return Started();
    }

    bool Started() const { return m_agentPort > 0; }
    int AgentPort() const { return m_agentPort; }
    const std::filesystem::path& Prefix() const { return m_prefix.Path(); }
    CHostsimProcess& Host() { return m_host; }
    CReadersimProcess& Reader() { return m_reader; }
    CProgramRun& Agent() { return *m_agent; }

    // Runs poscli with `args` (a request code and its fields) against the agent; its
    // output is kept in the prefix, like the demo's.
    SReply Pos(const std::vector<std::string>& args)
    {
        std::vector<std::string> command = {RZ_BINARY_DIR "/tools/poscli/poscli", "--port",
                                            std::to_string(m_agentPort), "--timeout", "60000"};
        command.insert(command.end(), args.begin(), args.end());
        CProgramRun run(command, m_prefix.Path() / ("poscli-" + std::to_string(++m_requests) + ".txt"));
        SReply reply;
        reply.exitStatus = run.AwaitExit(90000);
        reply.output = run.Output();
        std::istringstream lines(reply.output);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t open = line.find('[');
            if (!line.starts_with("  ") || open == std::string::npos || !line.ends_with("]"))
                continue;
            std::string title = line.substr(2, open - 2);
            title.erase(title.find_last_not_of(' ') + 1);
            reply.fields.emplace(title, line.substr(open + 1, line.size() - open - 2));
        }
        return reply;
    }

    // The requests of the demo's sale, as a POS sends them.
    SReply Sale(int amount) { return Pos({"F1", "--mch-data", "SHOP-0001", "--entry-mode", "I", "--installment", "00",
                                          "--amount", std::to_string(amount)}); }
    SReply Cancel(int amount, const std::string& auNo, const std::string& auDate)
    {
        return Pos({"F2", "--mch-data", "SHOP-0001", "--entry-mode", "I", "--installment", "00", "--amount",
                    std::to_string(amount), "--org-au-no", auNo, "--org-date", auDate});
    }
    // A cash receipt for the customer number typed at the POS.
    SReply CashReceipt(int amount, const std::string& customerNumber)
    {
        return Pos({"H3", "--mch-data", "SHOP-0002", "--entry-mode", "K", "--amount", std::to_string(amount),
                    "--purpose", "1", "--id-number", customerNumber});
    }
    SReply CashIC(int amount)
    {
        return Pos({"F3", "--mch-data", "SHOP-0003", "--amount", std::to_string(amount), "--option1", "0",
                    "--option2", "0"});
    }

    // What the programs printed, for a failure message.
    std::string Outputs() const
    {
        return "hostsim:\n" + m_host.Output() + "readersim:\n" + m_reader.Output() + "agent:\n" +
               (m_agent ? m_agent->Output() : std::string());
    }

    // Stops the agent and the simulators (the test's files stay until the end of the test).
    void StopAll()
    {
        if (m_agent)
            m_agent->Stop();
        m_reader.Stop();
        m_host.Stop();
    }

private:
    void StartAgent()
    {
        // The agent works in the prefix, where the signature picture "./outfile.bmp" lands.
        m_agent = std::make_unique<CProgramRun>(std::vector<std::string>{RZ_BINARY_DIR "/agent/RivarUVEro"},
                                                m_prefix.Path() / (++m_agentRuns == 1 ? std::string("agent.txt")
                                                                   : "agent-" + std::to_string(m_agentRuns) + ".txt"),
                                                m_prefix.Path());
        m_agentPort = m_agent->AwaitPort();
    }

    static std::string ReadScenario() { return CProgramRun::ReadFile(kScenario); }

    int m_requests = 0;
    int m_agentRuns = 0;
    CTempPrefix m_prefix; // first: the simulators and the agent find it in the environment
    CHostsimProcess m_host;
    CReadersimProcess m_reader;
    std::unique_ptr<CProgramRun> m_agent;
    int m_agentPort = 0;
};
