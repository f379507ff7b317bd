#pragma once
#include "engine/host/FtpReply.h"
#include "engine/host/FtpReplyReader.h"
#include "engine/host/FtpResult.h"
#include "platform/UniqueFd.h"

#include <cstdint>
#include <string>
#include <string_view>

class CMessagePresenter;

// Fetches the reader firmware file from the file server named in the host's TMS answer,
// over the FTP control dialogue in passive mode, into CFirmwareFile.
//
// The dialogue, one reply read after each command so that replies never fall out of step:
//   greeting; "USER u", "PASS p" (their codes are not examined: a refused login goes on,
//   and the server's answer to what follows decides); "PASV" answered by "227 (h,h,h,h,p,p)";
//   "TYPE I"; the data connection to the address of this very 227 reply; "TMS2 f", the file
//   on the data connection until the server closes it, the server's completion reply;
//   "QUIT", whose reply must be a "2xx".
//
// Every wait is bounded (the control connect, each whole reply, each silence on the data
// connection and the whole transfer), so a server that stops answering ends the fetch
// with Failed. Failures show the dialogue's message box where it has one; every failure
// removes the local file, so no partial file is left for the update to trust.
class CFtpFetch {
public:
    struct SWaits {
        int connectMs = 10000;    // each connection (control and data)
        int replyMs = 20000;      // each whole reply, all its lines
        int dataSilenceMs = 30000;
        int transferMs = 300000;  // the whole file
    };

    // The presenter (not owned) shows the message boxes; it must outlive the fetch.
    explicit CFtpFetch(CMessagePresenter& presenter);
    ~CFtpFetch();
    CFtpFetch(const CFtpFetch&) = delete;
    CFtpFetch& operator=(const CFtpFetch&) = delete;

    // The fields of the host's answer (address 80, port 5, user 16, password 16, file
    // 256 bytes). Each text ends at its first blank or zero byte; the port is the decimal
    // number at the start of its text (leading blanks skipped).
    EFtpResult Fetch(std::string_view address, std::string_view port, std::string_view user,
                     std::string_view password, std::string_view fileName);

    // Text of the last reply line, or "Network Error" / "Network error" after a failed
    // send / read; the class of the last reply.
    const std::string& LastReply() const { return m_lastReply; }
    int ReplyClass() const { return m_replyClass; }
    // The data address of the last "227" reply read.
    const std::string& PassiveAddress() const { return m_passiveAddress; }
    int PassivePort() const { return m_passivePort; }

    // Tests shorten the waits.
    void SetWaits(const SWaits& waits) { m_waits = waits; }

    static std::string_view UpToBlank(std::string_view text);
    static int PortNumber(std::string_view text);

private:
    EFtpResult Run(std::string_view address, int port, std::string_view user, std::string_view password,
                   std::string_view fileName);
    bool OpenControl(std::string_view address, int port);
    void LogIn(std::string_view user, std::string_view password);
    // Sends one command line (CR LF added); the copy is wiped after sending.
    bool SendCommand(std::string command);
    bool ReadReply();
    // The file on the data connection into the local file, until the server closes it.
    bool ReceiveFile(int dataFd, int fileFd);
    void Show(const char* text);
    EFtpResult Fail(const char* message = nullptr);
    void CloseControl();

    CMessagePresenter& m_presenter;
    SWaits m_waits;
    CUniqueFd m_control;
    CFtpReplyReader m_reader;
    SFtpReply m_reply;
    std::string m_lastReply;
    int m_replyClass = 0;
    std::string m_passiveAddress;
    int m_passivePort = 0;
};
