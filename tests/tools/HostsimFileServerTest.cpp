// hostsim's file server seen by an FTP client nobody here wrote (Python's ftplib, passive
// mode), and its faults as that client meets them.
#include "support/ProgramRun.h"
#include "tests/tools/HostsimProcess.h"
#include "tools/hostsim/HostSimFirmware.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Fetches `file` with ftplib; what the script printed (the replies, or the error).
std::string FetchWithFtplib(int port, const std::string& password, const std::string& file, const CTempDir& dir)
{
    // The script prints one line per server reply: the greeting's last line, then the login,
    // transfer and quit replies. Any ftplib error stops it with a single "error ..." line, so a
    // caller can judge the outcome by the last printed line. The bytes fetched with the "TMS2
    // name" command are written to the path given as the fourth argument.
    const std::string script = R"(
import ftplib, sys
port, password, name, out = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
ftp = ftplib.FTP()
try:
    print(ftp.connect("127.0.0.1", port, timeout=5).splitlines()[-1])
    print(ftp.login("zezer", password))
    ftp.set_pasv(True)
    data = bytearray()
    print(ftp.retrbinary("TMS2 " + name, data.extend))
    open(out, "wb").write(data)
    print(ftp.quit())
except ftplib.all_errors as error:
    print("error", error)
)";
    // The temporary stream is flushed and closed at the end of this statement, so the script is
    // complete on disk before python3 runs it.
    std::ofstream(dir.Path() / "fetch.py") << script;
    // The arguments are joined without quoting, so the password and file name must hold no spaces
    // or shell characters. Standard error goes to printed.txt too, so a Python traceback also
    // becomes the returned text.
    const std::string command = "python3 " + (dir.Path() / "fetch.py").string() + " " + std::to_string(port) + " " +
                                password + " " + file + " " + (dir.Path() / "got.bin").string() + " > " +
                                (dir.Path() / "printed.txt").string() + " 2>&1";
    // The exit status is ignored; each test judges the run only by the text the script printed.
    std::system(command.c_str());
    return CProgramRun::ReadFile(dir.Path() / "printed.txt");
}

int FileServerPort(const CHostsimProcess& host)
{
    const std::string out = host.Output();
    const std::size_t at = out.find("file server on 127.0.0.1:");
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 25);
}

TEST(HostsimFileServer, FtplibFetchesTheEncryptedFirmware)
{
    // The image is built from this size and key, and the test expects got.bin to equal
    // CHostSimFirmware::Encrypted(5000, same key), so the two places must change together.
    CHostsimProcess host(R"({"fileServer": {"size": 5000, "key": "0123456789ABCDEF"}})");
    CTempDir dir;
    const std::string printed = FetchWithFtplib(FileServerPort(host), "zezer", "ZEZER_FIRMWARE.BIN", dir);
    EXPECT_EQ(printed, "220 ready\n230 Logged in\n226 Transfer complete\n221 Goodbye\n");
    EXPECT_EQ(CProgramRun::ReadFile(dir.Path() / "got.bin"), CHostSimFirmware::Encrypted(5000, "0123456789ABCDEF"));
    std::vector<std::string> lines;
    // Only "ftp" records are kept: the control-channel commands in the order the server logged
    // them.
    for (const CHostsimProcess::SRecord& r : host.Records())
        if (r.kind == "ftp")
            lines.push_back(r.bytes);
    EXPECT_EQ(lines, (std::vector<std::string>{"USER zezer", "PASS zezer", "TYPE I", "PASV",
                                               "TMS2 ZEZER_FIRMWARE.BIN", "QUIT"}));
}

TEST(HostsimFileServer, FaultsAsAClientMeetsThem)
{
    const struct {
        const char* name;
        const char* scenario;
        const char* password;
        const char* file;
        const char* lastLine;
    } cases[] = {
        {"wrong password", "{}", "wrong", "ZEZER_FIRMWARE.BIN", "error 530 Login incorrect\n"},
        {"login refused", R"({"fileServer": {"fault": "login-refused"}})", "zezer", "ZEZER_FIRMWARE.BIN",
         "error 530 Login incorrect\n"},
        {"other file", "{}", "zezer", "OTHER.BIN", "error 550 No such file\n"},
        {"no 227", R"({"fileServer": {"fault": "no-227"}})", "zezer", "ZEZER_FIRMWARE.BIN",
         "error 502 Passive mode not available\n"},
        {"data closed early", R"({"fileServer": {"fault": "close-data-early"}})", "zezer", "ZEZER_FIRMWARE.BIN",
         "error 426 Connection closed; transfer aborted\n"},
        {"empty file", R"({"fileServer": {"length": 0}})", "zezer", "ZEZER_FIRMWARE.BIN", "221 Goodbye\n"},
    };
    // Each case gets its own host and directory, so a scenario never carries over to the next
    // case.
    for (const auto& c : cases) {
        CHostsimProcess host(c.scenario);
        CTempDir dir;
        const std::string printed = FetchWithFtplib(FileServerPort(host), c.password, c.file, dir);
        // Starting the search at size()-2 skips the final newline, so `last` is the newline before
        // the last printed line. For "220 ready\n230 Logged in\n550 ...\n" this leaves "error 550
        // No such file\n". With one line, rfind gives npos and the whole text is compared.
        const std::size_t last = printed.rfind('\n', printed.size() - 2);
        EXPECT_EQ(printed.substr(last == std::string::npos ? 0 : last + 1), c.lastLine) << c.name << ": " << printed;
    }
}

}  // namespace
