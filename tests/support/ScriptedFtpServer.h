/*
 * Runs the control server on a background thread that the constructor starts. Run waits on the
 * loopback listener and serves one client at a time. Serve reads CRLF-ended lines, records each
 * under the mutex so Commands() can copy them from the test thread, and acts by verb. Transfer
 * uses the data listener opened by the latest PASV. The destructor raises m_stop and joins; the
 * accept and receive waits poll in kStepMs slices and check that flag.
 */
#pragma once
// A file server for tests, on 127.0.0.1 in a thread of the test: it answers the control
// dialogue as a script says and records every command line it got. By default it greets,
// takes any login, answers "PASV" with a fresh data listener, "TYPE I" with 200, serves
// `file` on "TMS2 <name>" (150, the bytes, the data connection closed, 226) and "QUIT"
// with 221. A reply in `replies` replaces the default one of its verb ("" = say nothing);
// in a "PASV" reply {p1} and {p2} stand for the data listener's port.
#include "platform/Tcp.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

class CScriptedFtpServer {
public:
    struct SScript {
        std::string greeting = "220 ready";
        std::map<std::string, std::string> replies = {};
        std::string file = "FIRMWARE";
        bool dataSilent = false;  // the data connection stays open and empty
    };

    // The listener exists before the thread starts, so Port() is valid as soon as construction
    // returns; port 0 lets the system pick a free one.
    explicit CScriptedFtpServer(SScript script) : m_script(std::move(script))
    {
        m_listen = CTcp::ListenLoopback(0, 4);
        m_port = CTcp::LocalPort(m_listen.Get());
        m_thread = std::thread([this] { Run(); });
    }
    ~CScriptedFtpServer()
    {
        // Run and ReadLine look at the flag after each kStepMs wait, so the join returns once the
        // current step or send finishes.
        m_stop = true;
        m_thread.join();
    }
    CScriptedFtpServer(const CScriptedFtpServer&) = delete;
    CScriptedFtpServer& operator=(const CScriptedFtpServer&) = delete;

    int Port() const { return m_port; }
    std::vector<std::string> Commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    static constexpr int kStepMs = 50;

    void Run()
    {
        while (!m_stop) {
            if (CTcp::WaitReadable(m_listen.Get(), kStepMs) != CTcp::Wait::Ready)
                continue;
            // Clients are served one after another: a second connection waits in the listen
            // backlog until Serve returns for the first.
            CUniqueFd control(::accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (control.Valid())
                Serve(control.Get());
        }
    }

    void Say(int fd, const std::string& text)
    {
        if (text.empty())
            return;
        const std::string line = text + "\r\n";
        CTcp::SendAll(fd, line.data(), line.size(), 2000);
    }

    // Bytes after the first line feed stay in `pending` across calls, so two commands arriving in
    // one receive come back as two lines. A result of -2 repeats the wait; zero or any other
    // negative, or a raised m_stop, ends the dialogue and drops any unfinished line.
    bool ReadLine(int fd, std::string& pending, std::string& line)
    {
        for (;;) {
            const std::size_t lf = pending.find('\n');
            if (lf != std::string::npos) {
                line = pending.substr(0, lf);
                pending.erase(0, lf + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return true;
            }
            char piece[512];
            const long n = m_stop ? -1 : CTcp::RecvSome(fd, piece, sizeof(piece), kStepMs);
            if (n == -2)
                continue;
            if (n <= 0)
                return false;
            pending.append(piece, static_cast<std::size_t>(n));
        }
    }

    std::string ReplyFor(const std::string& verb, const std::string& fallback) const
    {
        const auto it = m_script.replies.find(verb);
        return it == m_script.replies.end() ? fallback : it->second;
    }

    void Serve(int fd)
    {
        Say(fd, m_script.greeting);
        CUniqueFd passive;
        std::string pending;
        for (std::string line; ReadLine(fd, pending, line);) {
            {
                std::lock_guard lock(m_mutex);
                m_commands.push_back(line);
            }
            // The verb is the text before the first space, so "TYPE I" gives "TYPE"; a line
            // without a space is its own verb.
            const std::string verb = line.substr(0, line.find(' '));
            if (verb == "PASV") {
                passive = CTcp::ListenLoopback(0, 1);
                const int port = CTcp::LocalPort(passive.Get());
                // The port is split into its high and low bytes. For example, 50000 gives {p1} =
                // 195 and {p2} = 80, since 195 * 256 + 80 = 50000. Only the first occurrence of
                // each mark is replaced.
                std::string reply = ReplyFor(verb, "227 Entering Passive Mode (127,0,0,1,{p1},{p2}).");
                for (const auto& [mark, value] : {std::pair{"{p1}", port / 256}, std::pair{"{p2}", port % 256}})
                    if (const std::size_t at = reply.find(mark); at != std::string::npos)
                        reply.replace(at, 4, std::to_string(value));
                Say(fd, reply);
            } else if (verb == "TMS2" && !m_script.replies.count(verb)) {
                Transfer(fd, passive);
            } else {
                // Any verb without its own fallback, such as "TYPE", gets "200 ok".
                const std::string fallback = verb == "USER" ? "331 password please"
                                             : verb == "PASS" ? "230 logged in"
                                             : verb == "QUIT" ? "221 bye"
                                                              : "200 ok";
                Say(fd, ReplyFor(verb, fallback));
                if (verb == "QUIT")
                    return;
            }
        }
    }

    void Transfer(int fd, CUniqueFd& passive)
    {
        // There is no data connection if no PASV came first or no client connects to the data port
        // within five seconds.
        if (!passive.Valid() || CTcp::WaitReadable(passive.Get(), 5000) != CTcp::Wait::Ready) {
            Say(fd, "425 no data connection");
            return;
        }
        CUniqueFd data(::accept4(passive.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        Say(fd, "150 here it comes");
        // The data connection is held, with nothing sent and no completion reply, until the client
        // sends, closes it, or the server stops.
        if (m_script.dataSilent) {
            while (!m_stop && CTcp::WaitReadable(data.Get(), kStepMs) != CTcp::Wait::Ready) {
            }
            return;
        }
        CTcp::SendAll(data.Get(), m_script.file.data(), m_script.file.size(), 5000);
        ::shutdown(data.Get(), SHUT_RDWR);
        data.Reset();
        Say(fd, ReplyFor("completion", "226 done"));
    }

    SScript m_script;
    CUniqueFd m_listen;
    int m_port = 0;
    // It is written by the test thread and read by the server thread.
    std::atomic<bool> m_stop{false};
    // It is mutable so that the const Commands() can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::thread m_thread;
};
