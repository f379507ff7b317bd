// The file transfer against an FTP server nobody here wrote (pyftpdlib, with "TMS2" added
// in tms2_ftp_server.py): its greeting, its multi-line replies and its passive ports. The
// Debian package serves the system's own Python, so that is the one run.
#include "engine/host/FirmwareFile.h"
#include "engine/host/FtpFetch.h"

#include "support/ProgramRun.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FtpFetchRealServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The probe uses the same interpreter path the server is started with, so a skip means
        // exactly that interpreter cannot import the library.
        if (std::system("/usr/bin/python3 -c 'import pyftpdlib' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3-pyftpdlib is not installed (scripts/setup.sh installs it)";
        // A fixed seed gives the same 70000 bytes on every run; any byte value can occur, so the
        // comparison below catches any change to a byte in transit.
        std::mt19937 random(7);
        for (int i = 0; i < 70000; ++i)
            m_file.push_back(static_cast<char>(random() & 0xFF));
        // The file is written before the server process starts, so it is there for the first
        // fetch.
        std::ofstream(m_served.Path() / "FIRMWARE.BIN", std::ios::binary) << m_file;
        m_server = std::make_unique<CProgramRun>(
            std::vector<std::string>{"/usr/bin/python3", RZ_SOURCE_DIR "/tests/host/tms2_ftp_server.py",
                                     m_served.Path().string(), "zezer", "secret"},
            m_served.Path() / "server.txt");
        // The port is learned at run time; a value of 0 or less fails setup and prints what the
        // server wrote.
        m_port = m_server->AwaitPort();
        ASSERT_GT(m_port, 0) << m_server->Output();
    }

    CTempPrefix m_prefix;
    CTempDir m_served{"rzftpserved"};
    std::string m_file;
    std::unique_ptr<CProgramRun> m_server;
    int m_port = 0;
    CRecordingPresenter m_presenter;
    CFtpFetch m_fetch{m_presenter};
};

TEST_F(FtpFetchRealServerTest, FetchesTheFileTwice)
{
    for (int fetch = 0; fetch < 2; ++fetch) {
        // The host text carries trailing blanks, as padded fields do, and the fetch must cut it at
        // the first blank before connecting.
        ASSERT_EQ(m_fetch.Fetch("127.0.0.1   ", std::to_string(m_port), "zezer", "secret", "FIRMWARE.BIN"),
                  EFtpResult::Ok)
            << m_server->Output();
        EXPECT_EQ(ReadAll(CFirmwareFile::Path()), m_file);
    }
    // After two fetches these show the last dialogue: the address from its "227" and the server's
    // "221" that ends it.
    EXPECT_EQ(m_fetch.PassiveAddress(), "127.0.0.1");
    EXPECT_EQ(m_fetch.LastReply().substr(0, 3), "221");
    EXPECT_TRUE(m_presenter.shown.empty());
}

TEST_F(FtpFetchRealServerTest, RefusedLoginGoesOnUntilTheServerRefusesPassiveMode)
{
    EXPECT_EQ(m_fetch.Fetch("127.0.0.1", std::to_string(m_port), "zezer", "wrong", "FIRMWARE.BIN"),
              EFtpResult::Failed);
    // The login's 530 shows nothing; the server's 530 to "PASV" ends the fetch.
    EXPECT_EQ(m_presenter.shown, std::vector<std::string>{"Data ReadStr Error"});
    // The fetch stops at the refused PASV, so the last reply kept is that 530 and no file is
    // written.
    EXPECT_EQ(m_fetch.LastReply().substr(0, 3), "530");
    EXPECT_FALSE(fs::exists(CFirmwareFile::Path()));
}

TEST_F(FtpFetchRealServerTest, MissingFileIsRefused)
{
    // Unlike the refused PASV, the server's 550 for an unknown name ends the fetch with no box at
    // all.
    EXPECT_EQ(m_fetch.Fetch("127.0.0.1", std::to_string(m_port), "zezer", "secret", "OTHER.BIN"), EFtpResult::Failed);
    EXPECT_TRUE(m_presenter.shown.empty());
    EXPECT_EQ(m_fetch.LastReply().substr(0, 3), "550");
    EXPECT_FALSE(fs::exists(CFirmwareFile::Path()));
}

}  // namespace
