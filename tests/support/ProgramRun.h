#pragma once
// Runs one of the terminal's programs for a test: started with its arguments in the
// current environment (the test's prefix), standard output and error going to a file,
// every wait bounded, stopped with SIGTERM (then SIGKILL) at the end at the latest.
#include <chrono>
#include <csignal>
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

class CProgramRun {
public:
    // `output` receives the program's standard output and error; `workDir`, when given,
    // is the program's working directory.
    CProgramRun(std::vector<std::string> args, std::filesystem::path output, const std::filesystem::path& workDir = {})
        : m_output(std::move(output))
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (!workDir.empty())
            posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CProgramRun() { Stop(); }
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;

    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string Output() const { return ReadFile(m_output); }

    // The first output line containing `text`; "" when the program ended or `waitMs` passed first.
    std::string AwaitLine(const std::string& text, int waitMs = 10000)
    {
        for (int waited = 0;; waited += 10) {
            // Only whole lines: a line still being written could show half a port number.
            const std::string output = Output();
            std::istringstream lines(output.substr(0, output.rfind('\n') + 1));
            for (std::string line; std::getline(lines, line);)
                if (line.find(text) != std::string::npos)
                    return line;
            if (waited >= waitMs || AwaitExit(0) != kRunning)
                return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // The port of the "127.0.0.1:PORT" line the program prints when it listens, or 0.
    int AwaitPort(int waitMs = 10000)
    {
        const std::string line = AwaitLine("127.0.0.1:", waitMs);
        const std::size_t colon = line.rfind(':');
        return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    }

    static constexpr int kRunning = -2;

    // The process while it runs (-1 once it ended and was reaped).
    pid_t Pid() const { return m_pid; }

    // Waits at most waitMs for the program to end by itself: its exit status, -1 when
    // it died of a signal, kRunning when it still runs.
    int AwaitExit(int waitMs)
    {
        for (int waited = 0; m_pid > 0; waited += 10) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (waited >= waitMs)
                return kRunning;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_status;
    }

    // SIGTERM, then SIGKILL after 3 s; returns the exit status (-1 when killed).
    int Stop()
    {
        if (m_pid <= 0)
            return m_status;
        ::kill(m_pid, SIGTERM);
        if (AwaitExit(3000) != kRunning)
            return m_status;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return m_status = -1;
    }

private:
    std::filesystem::path m_output;
    pid_t m_pid = -1;
    int m_status = -1;
};

// A temporary directory for one test's files, removed with everything in it.
class CTempDir {
public:
    explicit CTempDir(const char* stem = "rztest")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + ".XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~CTempDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
