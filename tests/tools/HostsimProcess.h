#pragma once
// Runs the hostsim program for one test: a scenario file and a record file in a
// temporary directory, the port read from its first line, stopped and removed at the
// end of the test.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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
        std::string pattern = (std::filesystem::temp_directory_path() / "rzhostsim.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_dir = pattern;
        std::vector<std::string> args = {Program(), "--port", "0", "--record", (m_dir / "record.txt").string()};
        if (!scenarioJson.empty()) {
            std::ofstream(m_dir / "scenario.json") << scenarioJson;
            args.push_back("--scenario");
            args.push_back((m_dir / "scenario.json").string());
        }
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (m_dir / "out.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (m_pid > 0)
            m_port = AwaitPort();
    }

    ~CHostsimProcess()
    {
        Stop();
        std::error_code ec;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
    }

    CHostsimProcess(const CHostsimProcess&) = delete;
    CHostsimProcess& operator=(const CHostsimProcess&) = delete;

    int Port() const { return m_port; }

    // Ends the program (SIGTERM, then SIGKILL after 3 s); returns its exit status or -1.
    int Stop()
    {
        if (m_pid <= 0)
            return m_status;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return m_status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return m_status = -1;
    }

    // Waits (at most waitMs) for the program to end by itself; returns its exit status or -1.
    int AwaitExit(int waitMs)
    {
        for (int waited = 0; m_pid > 0 && waited < waitMs; waited += 10) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return m_status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_pid > 0 ? -1 : m_status;
    }

    std::string Output() const { return ReadFile(m_dir / "out.txt"); }

    std::vector<SRecord> Records() const
    {
        std::vector<SRecord> records;
        std::istringstream lines(ReadFile(m_dir / "record.txt"));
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
    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    int AwaitPort()
    {
        const std::string marker = "listening on 127.0.0.1:";
        for (int i = 0; i < 1000; ++i) { // up to 10 s
            const std::string out = Output();
            const std::size_t at = out.find(marker);
            if (at != std::string::npos && out.find('\n', at) != std::string::npos)
                return std::atoi(out.c_str() + at + marker.size());
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
    int m_status = -1;
};
