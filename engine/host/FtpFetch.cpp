/*
 * Downloads one file over an FTP control connection in passive mode into CFirmwareFile. Fetch
 * removes any old file and trims the fields, then Run drives the dialogue in order, each step
 * sending one command and reading exactly one reply through ReadReply. ReadReply feeds m_reader
 * from the socket and records the last line, the reply class and any 227 data address. Fail closes
 * the control connection, deletes the local file and shows a message, so a failure leaves no
 * partial file.
 */
#include "engine/host/FtpFetch.h"

#include "engine/host/FirmwareFile.h"
#include "engine/host/FtpPassiveAddress.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/SecureWipe.h"
#include "platform/Tcp.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kCaption = "ZEZER";
constexpr const char* kWriteFailed = "Network Error";
constexpr const char* kReadFailed = "Network error";
constexpr std::size_t kPieceSize = 8192;
constexpr int kPortMax = 65535;

using Clock = std::chrono::steady_clock;

// Rounds up, so a fraction of a millisecond left still counts as 1 and 0 means the deadline has
// passed.
int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// Writes until every byte is out, retrying on EINTR; a write of zero bytes ends with false rather
// than looping.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

CFtpFetch::CFtpFetch(CMessagePresenter& presenter) : m_presenter(presenter) {}

CFtpFetch::~CFtpFetch() { CloseControl(); }

std::string_view CFtpFetch::UpToBlank(std::string_view text)
{
    // When neither is found both finds give npos and the whole text is kept; "host  x" gives
    // "host".
    return text.substr(0, std::min(text.find(' '), text.find('\0')));
}

int CFtpFetch::PortNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    int value = 0;
    // Digits stop at the first other character, so "21abc" gives 21 and a text without digits
    // gives 0; the check inside the loop returns before the value could overflow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kPortMax)
            return 0;  // no such port
    }
    return value;
}

void CFtpFetch::Show(const char* text) { m_presenter.Show(text, kCaption); }

void CFtpFetch::CloseControl()
{
    // SHUT_RDWR ends both directions before the descriptor is closed; m_reader is reset so bytes
    // of a closed connection never join a later reply.
    if (m_control.Valid())
        ::shutdown(m_control.Get(), SHUT_RDWR);
    m_control.Reset();
    m_reader.Reset();
}

EFtpResult CFtpFetch::Fail(const char* message)
{
    CloseControl();
    CFirmwareFile::Remove();
    // A null message fails without a box, for steps whose failure has none of its own.
    if (message != nullptr)
        Show(message);
    return EFtpResult::Failed;
}

EFtpResult CFtpFetch::Fetch(std::string_view address, std::string_view port, std::string_view user,
                            std::string_view password, std::string_view fileName)
{
    // A file from an earlier run is never taken for this one's.
    CFirmwareFile::Remove();
    const EFtpResult result =
        Run(UpToBlank(address), PortNumber(port), UpToBlank(user), UpToBlank(password), UpToBlank(fileName));
    CloseControl();
    return result;
}

EFtpResult CFtpFetch::Run(std::string_view address, int port, std::string_view user, std::string_view password,
                          std::string_view fileName)
{
    // OpenControl has already gone through Fail, so the file is removed and its box shown.
    if (!OpenControl(address, port))
        return EFtpResult::Failed;
    // A send or read failing during login closes the control connection, so the PASV send below
    // finds it invalid and the fetch fails there.
    LogIn(user, password);

    // The data address comes from this fetch's own "227" reply.
    if (!SendCommand("PASV"))
        return Fail();
    if (!ReadReply() || m_reply.code != "227")
        return Fail("Data ReadStr Error");
    // A server that will not switch to binary would hand over a changed file.
    if (!SendCommand("TYPE I") || !ReadReply() || !m_reply.IsDone())
        return Fail();

    CUniqueFd data = CTcp::Stream();
    if (!data.Valid())
        return Fail("Data Channel Create Error");
    if (!CTcp::ConnectWithin(data.Get(), m_passiveAddress, m_passivePort, m_waits.connectMs))
        return Fail("Data Channel Error");
    if (!SendCommand(std::string("TMS2 ").append(fileName)))
        return Fail();
    if (!ReadReply())
        return Fail("Data ReadStr Error");
    // A preliminary reply means a completion reply follows the data; a done reply is taken as the
    // whole answer.
    const bool completionFollows = m_reply.IsPreliminary();
    if (!completionFollows && !m_reply.IsDone())
        return Fail();  // the server refused the file

    {
        // The scope closes the local file before the completion reply is read.
        CUniqueFd file = CFirmwareFile::Create();
        if (!file.Valid())
            return Fail();
        if (!ReceiveFile(data.Get(), file.Get()))
            return Fail("Data Channel Error");
        data.Reset();
        // The file is synced to disk before the fetch can report Ok.
        if (::fsync(file.Get()) != 0)
            return Fail();
    }
    // The server confirms that what it sent was the whole file.
    if (completionFollows && (!ReadReply() || !m_reply.IsDone()))
        return Fail();

    if (!SendCommand("QUIT"))
        return Fail();
    if (!ReadReply() || !m_reply.IsDone())
        return Fail();
    return EFtpResult::Ok;
}

bool CFtpFetch::OpenControl(std::string_view address, int port)
{
    CloseControl();
    m_control = CTcp::Stream();
    if (!m_control.Valid()) {
        // Fail's result is dropped; it is called for its cleanup and message box.
        Fail("CtrlSocket Create Error");
        return false;
    }
    if (!CTcp::ConnectWithin(m_control.Get(), std::string(address), port, m_waits.connectMs)) {
        Fail("CtrlSocket Connect Error");
        return false;
    }
    // The server speaks first; its greeting is read before the first command.
    if (!ReadReply()) {
        Fail("CtrlSocket Connect Error");
        return false;
    }
    return true;
}

void CFtpFetch::LogIn(std::string_view user, std::string_view password)
{
    // The replies are read but not judged; a failure ends the login, not the fetch.
    if (!SendCommand(std::string("USER ").append(user)))
        Show("USER Write Error");
    else if (!ReadReply())
        Show("USER Reply Error");
    else if (!SendCommand(std::string("PASS ").append(password)))
        Show("Pass Write Error");
    else if (!ReadReply())
        Show("Pass Reply Error");
}

bool CFtpFetch::SendCommand(std::string command)
{
    // Set first so a failed send leaves this text; the reply read after a good send replaces it.
    m_lastReply = kWriteFailed;
    command += "\r\n";
    const bool sent = m_control.Valid()
                      && CTcp::SendAll(m_control.Get(), command.data(), command.size(), m_waits.replyMs) == command.size();
    CSecureWipe::Wipe(command.data(), command.size());  // the password goes this way
    if (!sent)
        CloseControl();
    return sent;
}

bool CFtpFetch::ReadReply()
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_waits.replyMs);
    for (;;) {
        // Buffered bytes are tried first, so a reply already received in an earlier read is taken
        // without waiting.
        const CFtpReplyReader::EStep step = m_control.Valid() ? m_reader.Next(m_reply) : CFtpReplyReader::EStep::Bad;
        if (step == CFtpReplyReader::EStep::Reply)
            break;
        char piece[CFtpReplyReader::kBufferSize];
        const int left = MsLeft(deadline);
        // The deadline covers all lines of one reply; a bad reader state, an expired deadline, a
        // closed peer or a receive error all end the read, and no more than m_reader.Room() is
        // asked for.
        const long n = step == CFtpReplyReader::EStep::Bad || left == 0
                           ? -1
                           : CTcp::RecvSome(m_control.Get(), piece, std::min(sizeof(piece), m_reader.Room()), left);
        if (n <= 0) {
            // A reply that came late would be taken for the next command's: the control
            // connection is given up instead.
            m_lastReply = kReadFailed;
            CloseControl();
            return false;
        }
        m_reader.Append(piece, static_cast<std::size_t>(n));
    }
    m_lastReply = m_reply.lastLine;
    m_replyClass = m_reply.replyClass;
    // Only a 227 updates the data address; a malformed one closes the connection like a failed
    // read.
    if (m_reply.code == "227") {
        const auto passive = SFtpPassiveAddress::Parse(m_reply.firstLine);
        if (!passive) {
            m_lastReply = kReadFailed;
            CloseControl();
            return false;
        }
        m_passiveAddress = passive->address;
        m_passivePort = passive->port;
    }
    return true;
}

bool CFtpFetch::ReceiveFile(int dataFd, int fileFd)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_waits.transferMs);
    std::size_t total = 0;
    char piece[kPieceSize];
    for (;;) {
        const int left = MsLeft(deadline);
        if (left == 0)
            return false;
        // Each wait is the shorter of the data silence limit and what remains of the whole
        // transfer.
        const long n = CTcp::RecvSome(dataFd, piece, sizeof(piece), std::min(left, m_waits.dataSilenceMs));
        if (n == 0)
            return true;  // the server closed: the whole file is in
        if (n < 0)
            return false;
        total += static_cast<std::size_t>(n);
        // The piece that pushes the total past kMaxBytes is not written, so the local file never
        // grows past that size.
        if (total > CFirmwareFile::kMaxBytes || !WriteAll(fileFd, piece, static_cast<std::size_t>(n)))
            return false;
    }
}
