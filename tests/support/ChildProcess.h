#pragma once
// Runs one of the terminal's programs for a test: started with its arguments in the
// current environment (the test's prefix), its standard output read line by line with a
// bound, stopped with SIGTERM (then SIGKILL) at the end.
#include "platform/Tcp.h"

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class CChildProcess {
public:
    explicit CChildProcess(std::vector<std::string> args)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out.Reset(out[0]);
    }
    ~CChildProcess() { Stop(); }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // The next line of its standard output containing `text`, or "" after `ms`.
    std::string AwaitLine(const std::string& text, int ms = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            for (std::size_t nl; (nl = m_buffer.find('\n')) != std::string::npos;) {
                std::string line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                if (line.find(text) != std::string::npos)
                    return line;
            }
            char chunk[512];
            if (CTcp::WaitReadable(m_out.Get(), 100) != CTcp::Wait::Ready)
                continue;
            const long n = ::read(m_out.Get(), chunk, sizeof(chunk));
            if (n <= 0)
                return "";
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
        return "";
    }

    // The port named in a "127.0.0.1:PORT" line, or 0.
    int AwaitPort()
    {
        const std::string line = AwaitLine("127.0.0.1:");
        const std::size_t colon = line.rfind(':');
        return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 30; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    CUniqueFd m_out;
    std::string m_buffer;
};
