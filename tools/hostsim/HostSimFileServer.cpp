/*
 * Serves one file through a small FTP-style dialogue on loopback, for tests of a file download.
 * Run accepts control connections one at a time and gives each to a CSession, numbered from 1,
 * which reads command lines, answers the login, PASV and the transfer command TMS2, and sends the
 * file over a passive data connection. The settings can aim a named fault, such as no greeting or
 * a transfer cut short, at one session or at every session. Every wait is cut into 200 ms steps,
 * so the shared stop flag ends it soon.
 */
#include "tools/hostsim/HostSimFileServer.h"

#include "platform/Tcp.h"
#include "tools/hostsim/HostSimFirmware.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Slice for every wait, which bounds how long a raised stop flag goes unnoticed.
constexpr int kStepMs = 200;
constexpr long kCommandWaitMs = 30000;
constexpr long kDataAcceptMs = 10000;
// Buffered bytes with no newline beyond this size end the session.
constexpr std::size_t kLineMax = 4096;

// Steady clock, so deadlines do not move when the wall clock is set.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// One control connection: the dialogue, its passive listener and its data connection.
class CHostSimFileServer::CSession {
public:
    // faultSession 0 puts the fault on every session, any other value only on the session with
    // that number.
    CSession(CHostSimFileServer& server, int fd, std::size_t number, const std::atomic<bool>& stop)
        : m_server(server), m_settings(server.m_settings), m_fd(fd), m_number(number), m_stop(stop),
          m_faulty(m_settings.faultSession == 0 || static_cast<std::size_t>(m_settings.faultSession) == number)
    {
    }

    void Serve()
    {
        if (Fault("silent")) {
            Note("silent: no greeting");
            Hold(m_fd);
            return;
        }
        Reply("220-RZSIM file server\r\n220 ready");
        for (std::string line; ReadLine(line);) {
            m_server.m_recorder.Event(m_number, "ftp", line);
            Note("got \"" + line + "\"");
            // Verb is the text before the first space, upper-cased so case does not matter; the
            // argument is the rest, empty without a space. Example: 'user bob' gives USER and bob.
            const std::size_t space = line.find(' ');
            std::string verb = line.substr(0, space);
            std::transform(verb.begin(), verb.end(), verb.begin(), [](unsigned char c) { return std::toupper(c); });
            const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
            // A false result (QUIT or a silent transfer) ends the session.
            if (!Command(verb, argument))
                return;
        }
        Note("control connection ended");
    }

private:
    bool Fault(const char* name) const { return m_faulty && m_settings.fault == name; }
    void Note(const std::string& text) { m_server.m_recorder.Note(m_number, "ftp: " + text); }

    void Reply(const std::string& text)
    {
        const std::string line = text + "\r\n";
        CTcp::SendAll(m_fd, line.data(), line.size(), 5000);
    }

    // One command line within kCommandWaitMs; false when the client left or went quiet.
    bool ReadLine(std::string& line)
    {
        // One deadline for the whole line, not for each received piece.
        const std::int64_t end = NowMs() + kCommandWaitMs;
        for (;;) {
            // Lines end at LF and a trailing CR is dropped, so CRLF and bare LF both work; bytes
            // after the LF stay for the next call.
            const std::size_t lf = m_pending.find('\n');
            if (lf != std::string::npos) {
                line = m_pending.substr(0, lf);
                m_pending.erase(0, lf + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return true;
            }
            // Checked only when no whole line is buffered, so a line already received is still
            // returned after stop.
            if (m_pending.size() > kLineMax || m_stop || NowMs() >= end)
                return false;
            char piece[1024];
            const long n = CTcp::RecvSome(m_fd, piece, sizeof(piece), kStepMs);
            // -2 goes round again until the deadline; 0 and any other negative value end the read.
            if (n == -2)
                continue;
            if (n <= 0)
                return false;
            m_pending.append(piece, static_cast<std::size_t>(n));
        }
    }

    // Keeps a connection open without a word until the client leaves or holdMs pass.
    void Hold(int fd)
    {
        // Received data is discarded; only 0 or -1 from RecvSome, stop or holdMs end the hold.
        const std::int64_t end = NowMs() + m_settings.holdMs;
        char piece[1024];
        while (!m_stop && NowMs() < end) {
            const long n = CTcp::RecvSome(fd, piece, sizeof(piece), kStepMs);
            if (n == 0 || n == -1)
                return;
        }
    }

    bool Command(const std::string& verb, const std::string& argument)
    {
        if (verb == "QUIT") {
            Reply("221 Goodbye");
            return false;
        }
        // NOOP and the login commands work before login; every other command first needs a
        // successful PASS.
        if (verb == "USER") {
            m_user = argument;
            Reply("331 Password required");
        } else if (verb == "PASS") {
            // A failed PASS logs out again; the login-refused fault refuses even the right user
            // and password.
            m_loggedIn = !Fault("login-refused") && m_user == m_settings.user && argument == m_settings.password;
            Reply(m_loggedIn ? "230 Logged in" : "530 Login incorrect");
        } else if (verb == "NOOP") {
            Reply("200 OK");
        } else if (!m_loggedIn) {
            Reply("530 Not logged in");
        } else if (verb == "TYPE") {
            Reply("200 Type set to " + argument);
        } else if (verb == "PASV") {
            Passive();
        } else if (verb == "TMS2") {
            return Transfer(argument);
        } else {
            Reply("502 Command not implemented");
        }
        return true;
    }

    void Passive()
    {
        if (Fault("no-227")) {
            Reply("502 Passive mode not available");
            return;
        }
        // Port 0 lets the system pick a free port; a second PASV replaces the earlier listener.
        m_passive = CTcp::ListenLoopback(0, 1);
        const std::uint16_t port = CTcp::LocalPort(m_passive.Get());
        // The port is sent as high and low byte: 50000 gives 195,80 (195 * 256 + 80).
        const std::string numbers = "127,0,0,1," + std::to_string(port / 256) + "," + std::to_string(port % 256);
        // bad-227 leaves out the parentheses and the final dot around the numbers.
        Reply(Fault("bad-227") ? "227 Entering Passive Mode " + numbers : "227 Entering Passive Mode (" + numbers + ").");
    }

    CUniqueFd AcceptData()
    {
        const std::int64_t end = NowMs() + kDataAcceptMs;
        while (!m_stop && NowMs() < end) {
            if (CTcp::WaitReadable(m_passive.Get(), kStepMs) != CTcp::Wait::Ready)
                continue;
            // A failed accept goes round again until the 10 second deadline.
            CUniqueFd data(::accept4(m_passive.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (data.Valid())
                return data;
        }
        return {};
    }

    bool Transfer(const std::string& name)
    {
        // Checked in order: PASV given, file name right, data connection made; each failure
        // replies and keeps the session.
        if (!m_passive.Valid()) {
            Reply("425 Use PASV first");
            return true;
        }
        if (name != m_settings.file) {
            Reply("550 No such file");
            return true;
        }
        CUniqueFd data = AcceptData();
        // The listener is closed after one attempt, so each transfer needs its own PASV.
        m_passive.Reset();
        if (!data.Valid()) {
            Reply("425 Cannot open data connection");
            return true;
        }
        std::string bytes = m_server.m_file;
        // A set length overrides the file's size: longer pads with zero bytes, shorter cuts.
        if (m_settings.length >= 0)
            bytes.resize(static_cast<std::size_t>(m_settings.length), '\0');
        // The 150 line always states the full size, even when close-data-early sends only half.
        Reply("150 Opening BINARY mode data connection for " + name + " (" + std::to_string(bytes.size()) + " bytes)");
        if (Fault("silent-transfer")) {
            Note("silent on the data connection");
            // No completion reply; the session ends once the hold is over.
            Hold(data.Get());
            return false;
        }
        const bool early = Fault("close-data-early");
        // close-data-early sends half, rounded down: 1001 bytes give 500.
        const std::size_t sent = early ? bytes.size() / 2 : bytes.size();
        CTcp::SendAll(data.Get(), bytes.data(), sent, 5000);
        ::shutdown(data.Get(), SHUT_RDWR);
        data.Reset();
        Note("sent " + std::to_string(sent) + " of " + std::to_string(bytes.size()) + " bytes");
        Reply(early ? "426 Connection closed; transfer aborted" : "226 Transfer complete");
        return true;
    }

    CHostSimFileServer& m_server;
    const SHostSimFileSettings& m_settings;
    int m_fd;
    std::size_t m_number;
    const std::atomic<bool>& m_stop;
    bool m_faulty;
    std::string m_pending;
    std::string m_user;
    bool m_loggedIn = false;
    CUniqueFd m_passive;
};

CHostSimFileServer::CHostSimFileServer(const SHostSimFileSettings& settings, CHostSimRecorder& recorder)
    : m_settings(settings), m_recorder(recorder),
      m_file(CHostSimFirmware::Encrypted(static_cast<std::size_t>(settings.size), settings.key))
{
}

bool CHostSimFileServer::Listen(std::uint16_t port, std::string* error)
{
    // Listens on loopback with a backlog of 4; the error text comes from ListenLoopback.
    m_listen = CTcp::ListenLoopback(port, 4, error);
    if (!m_listen.Valid())
        return false;
    // Reads back the real port, which matters when 0 asked the system to pick one.
    m_port = CTcp::LocalPort(m_listen.Get());
    return true;
}

std::size_t CHostSimFileServer::Run(const std::atomic<bool>& stop)
{
    std::size_t served = 0;
    while (!stop) {
        // Waits in steps so stop is checked between them.
        if (CTcp::WaitReadable(m_listen.Get(), kStepMs) != CTcp::Wait::Ready)
            continue;
        CUniqueFd conn(::accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!conn.Valid()) {
            ::poll(nullptr, 0, kStepMs);  // out of descriptors or similar: no spinning
            continue;
        }
        // Counts accepted control connections from 1; this is the number that faultSession is
        // matched against.
        ++served;
        // Serve runs on this thread, so a second client waits in the backlog until the current
        // session ends.
        CSession(*this, conn.Get(), served, stop).Serve();
        ::shutdown(conn.Get(), SHUT_RDWR);
    }
    return served;
}
