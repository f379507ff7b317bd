#include "engine/reader/ReaderLink.h"

#include "support/PtyPeer.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/file.h>
#include <termios.h>
#include <thread>

namespace {

using Bytes = CPtyPeer::Bytes;
constexpr int kPort = 3;
constexpr std::uint8_t kResetRequest[] = {0xA0, '9', '9'};

Bytes ResetFrame()
{
    return {0x02, 0x00, 0x04, 0xA0, 0x39, 0x39, 0x03, 0xA7};
}

std::size_t BuildReset(std::uint8_t* buffer)
{
    std::memcpy(buffer, kResetRequest, sizeof(kResetRequest));
    return sizeof(kResetRequest);
}

// A pseudo-terminal linked as a port whose far end reads only when the test does, so
// that the line can be stalled.
class CQuietLine {
public:
    explicit CQuietLine(int port)
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(m_master, 0);
        EXPECT_EQ(::grantpt(m_master), 0);
        EXPECT_EQ(::unlockpt(m_master), 0);
        std::filesystem::create_directories(CPrefix::DosDevices());
        m_link = CPrefix::SerialPortLink(port);
        std::filesystem::remove(m_link);
        std::filesystem::create_symlink(::ptsname(m_master), m_link);
    }
    ~CQuietLine()
    {
        ::close(m_master);
        std::error_code ec;
        std::filesystem::remove(m_link, ec);
    }
    CQuietLine(const CQuietLine&) = delete;
    CQuietLine& operator=(const CQuietLine&) = delete;

    // Everything on the line until it has been quiet for a while after `done` is set.
    Bytes ReadUntilQuiet(const std::atomic<bool>& done)
    {
        Bytes carried;
        for (;;) {
            pollfd pfd{m_master, POLLIN, 0};
            if (::poll(&pfd, 1, 300) <= 0) {
                if (done)
                    return carried;
                continue;
            }
            std::uint8_t chunk[4096];
            const ssize_t n = ::read(m_master, chunk, sizeof(chunk));
            if (n <= 0)
                return carried;
            carried.insert(carried.end(), chunk, chunk + n);
        }
    }

private:
    int m_master = -1;
    std::filesystem::path m_link;
};

class ReaderLinkTest : public ::testing::Test {
protected:
    // quietMs: how long the scripted reader has to refuse a command before its silence
    // counts as consent; where a test needs an answer inside that window it is 1 s, so
    // that a loaded machine cannot turn a late refusal into consent.
    void OpenWith(CPtyPeer::Handler handler = {}, int quietMs = 300)
    {
        m_peer = std::make_unique<CPtyPeer>(kPort, std::move(handler));
        ASSERT_EQ(m_link.Open(kPort, 115200), EReaderResult::Ok);
        m_link.SetWaitCap(1000); // the 10 and 20 second waits are cut for the tests
        m_link.SetQuietMs(quietMs);
    }

    CTempPrefix m_prefix;
    std::unique_ptr<CPtyPeer> m_peer;
    CReaderLink m_link;
};

TEST(ReaderLinkNames, DeviceNamesAndBaudRates)
{
    EXPECT_EQ(CReaderLink::DeviceName(9), "COM9");
    EXPECT_EQ(CReaderLink::DeviceName(10), "\\\\.\\COM10");
    EXPECT_EQ(CReaderLink::DeviceName(256 + 3), "COM3"); // only the low 8 bits count
    EXPECT_EQ(CReaderLink::ChosenBaud(115200), 38400);
    EXPECT_EQ(CReaderLink::ChosenBaud(34800), 38400);
    EXPECT_EQ(CReaderLink::ChosenBaud(9600), 9600);
    EXPECT_EQ(CReaderLink::ChosenBaud(19200), 19200);
}

TEST_F(ReaderLinkTest, OpensComNineAndTenThroughTheirLinksAt38400)
{
    for (int port : {9, 10}) {
        CPtyPeer peer(port);
        CReaderLink link;
        ASSERT_EQ(link.Open(port, 115200), EReaderResult::Ok) << port;
        EXPECT_EQ(CReaderLink::DevicePath(port).filename(), "com" + std::to_string(port));
        termios tio{};
        ASSERT_EQ(::tcgetattr(link.Port().Fd(), &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B38400));
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(link.Open(port, 115200), EReaderResult::AlreadyOpen);
        link.Close();
        EXPECT_FALSE(link.IsOpen());
    }
}

TEST_F(ReaderLinkTest, OpenFailsForMissingBusyOrNonSerialPorts)
{
    EXPECT_EQ(m_link.Open(7, 115200), EReaderResult::OpenFailed); // no com7 link
    EXPECT_FALSE(m_link.IsOpen());

    // Another program holds the port.
    CPtyPeer peer(kPort);
    const int holder = ::open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(m_link.Open(kPort, 115200), EReaderResult::OpenFailed);
    ::close(holder);
    EXPECT_EQ(m_link.Open(kPort, 115200), EReaderResult::Ok);
    m_link.Close();

    // A plain file is not a serial port: the half-opened port is closed again.
    const auto file = m_prefix.Path() / "plain";
    std::ofstream(file) << "x";
    std::filesystem::remove(CPrefix::SerialPortLink(8));
    std::filesystem::create_symlink(file, CPrefix::SerialPortLink(8));
    EXPECT_EQ(m_link.Open(8, 115200), EReaderResult::OpenFailed);
    EXPECT_FALSE(m_link.IsOpen());
}

TEST_F(ReaderLinkTest, ReceiveFrameSkipsGarbageAndReturnsStatusFrames)
{
    OpenWith();
    Bytes input{0x55, 0xAA, 0x03};
    const Bytes status = CReaderFrame::BuildStatus(0xB1, 0x12, 0x34);
    const Bytes ack = CPtyPeer::Frame(CReaderFrame::Ack);
    input.insert(input.end(), status.begin(), status.end());
    input.insert(input.end(), ack.begin(), ack.end());
    input.insert(input.end(), status.begin(), status.end());
    input.insert(input.end(), ack.begin(), ack.end());
    m_peer->Write(input);

    // ReceiveFrame hands back the status frame, garbage dropped, STX at offset 0.
    ASSERT_EQ(m_link.ReceiveFrame(1000), EReaderResult::Ok);
    EXPECT_EQ(Bytes(m_link.Buffer(), m_link.Buffer() + 6), status);
    EXPECT_EQ(m_link.Buffer()[2], 0x12);
    EXPECT_EQ(m_link.Buffer()[3], 0x34);
    ASSERT_EQ(m_link.ReceiveFrame(1000), EReaderResult::Ok);
    EXPECT_EQ(m_link.Code(), CReaderFrame::Ack);
    EXPECT_EQ(CReaderLink::ResponseCode(m_link.Buffer()), 0x06);

    // ReceiveReply passes over the status frame.
    ASSERT_EQ(m_link.ReceiveReply(1000), EReaderResult::Ok);
    EXPECT_EQ(Bytes(m_link.Buffer(), m_link.Buffer() + 6), ack);

    // Nothing more: silence.
    EXPECT_EQ(m_link.ReceiveFrame(50), EReaderResult::Silence);
}

TEST_F(ReaderLinkTest, SlowBytesNeverTimeOutButAStallDoes)
{
    OpenWith();
    const Bytes frame = CPtyPeer::Frame(0x59, Bytes(20, 'A'));
    std::thread writer([&] {
        for (std::uint8_t b : frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            m_peer->Write({b});
        }
    });
    // 26 bytes 80 ms apart take ~2 s, beyond the 1.5 s per-silence limit; each gap keeps
    // well over a second of room for a loaded machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_link.ReceiveFrame(1500), EReaderResult::Ok);
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    writer.join();
    EXPECT_EQ(m_link.DataLength(), 20u);

    // Half a frame, then nothing: silence ends it even mid-frame.
    m_peer->Write(Bytes(frame.begin(), frame.begin() + 5));
    EXPECT_EQ(m_link.ReceiveFrame(100), EReaderResult::Silence);
}

TEST_F(ReaderLinkTest, MalformedAndOverlongFramesAreReportedWithoutOverrun)
{
    OpenWith();
    Bytes bad = CPtyPeer::Frame(CReaderFrame::Ack);
    bad.back() ^= 0xFF;
    m_peer->Write(bad);
    EXPECT_EQ(m_link.ReceiveFrame(500), EReaderResult::Bad);

    // A frame larger than a caller's small buffer: consumed and reported, nothing written past.
    std::vector<std::uint8_t> area(64 + 8, 0xEE);
    m_peer->Write(CPtyPeer::Frame(0x59, Bytes(200, 'Z')));
    EXPECT_EQ(m_link.ReceiveFrame(area.data(), 64, 500), EReaderResult::Bad);
    for (std::size_t i = 64; i < area.size(); ++i)
        EXPECT_EQ(area[i], 0xEE);
    // ...and the next frame reads cleanly.
    m_peer->Write(CPtyPeer::Frame(CReaderFrame::Ack));
    EXPECT_EQ(m_link.ReceiveFrame(500), EReaderResult::Ok);
}

TEST_F(ReaderLinkTest, RandomLineNoiseEndsInResultCodes)
{
    OpenWith();
    std::uint32_t seed = 12345;
    Bytes noise(20000);
    for (std::uint8_t& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
        if (b % 7 == 0)
            b = CReaderFrame::Stx; // many frame starts
    }
    // The pty holds less than the noise, so the writer blocks until the link reads on.
    std::atomic<bool> written{false};
    std::thread writer([&] {
        m_peer->Write(noise);
        written = true;
    });
    // Non-fatal checks only: the loop must go on reading until the writer is done, also
    // when a loaded machine keeps the writer from running for longer than a receive waits.
    int receives = 0;
    for (EReaderResult result = EReaderResult::Ok; !(result == EReaderResult::Silence && written) && receives < 100000; ++receives) {
        result = m_link.ReceiveReply(200);
        EXPECT_TRUE(result == EReaderResult::Ok || result == EReaderResult::Bad || result == EReaderResult::Silence);
        EXPECT_LE(m_link.DataLength() + 6, CReaderLink::kBufferSize);
    }
    EXPECT_LT(receives, 100000);
    writer.join();
}

// A hung-up line is a failure, not silence: a caller that polls again on "nothing yet"
// would spin on a line that can never answer. (A timed-out wait could only give 7.)
TEST_F(ReaderLinkTest, HangUpEndsTheWaitWithAFailure)
{
    OpenWith();
    m_peer->HangUp();
    EXPECT_EQ(m_link.ReceiveFrame(5000), EReaderResult::Bad);
    EXPECT_EQ(m_link.ReceiveReply(5000), EReaderResult::Bad);
    EXPECT_EQ(m_link.ReceiveExpectedWithNak(0xB3), EReaderResult::Bad);

    // A request that cannot leave is not sent, and the silence of a dead line is no consent.
    EXPECT_EQ(m_link.SendOnly(BuildReset), EReaderResult::Bad);
    EXPECT_EQ(m_link.ExchangeAcceptedBySilence(BuildReset), EReaderResult::Bad);
}

TEST_F(ReaderLinkTest, OnlyStatusFramesEndTheReplyWaitInSilence)
{
    OpenWith();
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        while (!stop) {
            m_peer->Write(CReaderFrame::BuildStatus(0xB7, 1, 2));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_EQ(m_link.ReceiveReply(300), EReaderResult::Silence);
    stop = true;
    flood.join();
}

// Bytes that never start a frame are no answer: they cannot hold a receive beyond its
// wait limit, however long they go on.
TEST_F(ReaderLinkTest, NoiseCannotHoldAReceiveBeyondItsWaitLimit)
{
    OpenWith();
    std::atomic<bool> stop{false};
    std::atomic<bool> writing{true};
    std::thread noise([&] {
        for (int i = 0; i < 2000 && !stop; ++i) { // some 20 s of 0xFF unless stopped
            m_peer->Write(Bytes(32, 0xFF));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        writing = false;
    });
    const struct {
        const char* name;
        std::function<EReaderResult()> receive;
    } cases[] = {
        {"frame", [&] { return m_link.ReceiveFrame(300); }},
        {"reply", [&] { return m_link.ReceiveReply(300); }},
        {"acknowledged command", [&] { return m_link.ExchangeAcknowledged(BuildReset, 300, 0); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.receive(), EReaderResult::Silence) << c.name;
        EXPECT_TRUE(writing) << c.name << ": returned only after the noise ended";
    }
    stop = true;
    while (writing) // keep the line draining so that the writer is never stuck
        m_link.DiscardInput();
    noise.join();
}

// A line that stalls and frees again: the frame reaches the reader whole, or the send
// fails and no piece of it goes out later.
TEST_F(ReaderLinkTest, StalledLineCarriesAWholeFrameOrNone)
{
    CQuietLine line(kPort);
    ASSERT_EQ(m_link.Open(kPort, 115200), EReaderResult::Ok);
    m_link.SetWaitCap(300); // cuts the write limit
    const Bytes filler(4096, 0xFF);
    for (int round = 0; round < 2; ++round) { // the driver moves bytes on once more
        while (::write(m_link.Port().Fd(), filler.data(), filler.size()) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::atomic<bool> sendDone{false};
    Bytes carried;
    std::thread farEnd([&] {
        // The far end frees the line after a while, or as soon as the send gave up.
        for (int i = 0; i < 65 && !sendDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        carried = line.ReadUntilQuiet(sendDone);
    });
    const int sent = m_link.SendFrame(kResetRequest, sizeof(kResetRequest));
    sendDone = true;
    farEnd.join();
    const auto frameStart = std::find_if(carried.begin(), carried.end(), [](std::uint8_t b) { return b != 0xFF; });
    const Bytes after(frameStart, carried.end());
    if (sent == 0)
        EXPECT_EQ(after, ResetFrame());
    else
        EXPECT_TRUE(after.empty()) << "a failed send left " << after.size() << " bytes on the line";
}

// Pattern A: which answers end the exchange, which are retried, and how often it sends.
TEST_F(ReaderLinkTest, AcknowledgedCommandAnswers)
{
    struct SCase {
        const char* name;
        std::vector<Bytes> answers; // one per request; an empty answer is silence
        EReaderResult result;
        std::size_t sends;
    };
    const Bytes ack = CPtyPeer::Frame(CReaderFrame::Ack);
    const Bytes nak = CPtyPeer::Frame(CReaderFrame::Nak);
    Bytes broken = ack;
    broken.back() ^= 1;
    const SCase cases[] = {
        {"ACK", {ack}, EReaderResult::Ok, 1},
        {"NAK three times", {nak, nak, nak}, EReaderResult::Bad, 3},
        {"NAK, malformed, ACK", {nak, broken, ack}, EReaderResult::Ok, 3},
        {"ESC at once", {CPtyPeer::Frame(CReaderFrame::Esc)}, EReaderResult::Cancelled, 1},
        {"foreign code at once", {CPtyPeer::Frame(0x19, CPtyPeer::Text("00"))}, EReaderResult::Bad, 1},
        {"status frame then ACK", {[&] { Bytes b = CReaderFrame::BuildStatus(0xB1, 0, 0); b.insert(b.end(), ack.begin(), ack.end()); return b; }()}, EReaderResult::Ok, 1},
        {"silence", {{}}, EReaderResult::Silence, 1},
    };
    for (const SCase& c : cases) {
        std::atomic<std::size_t> turn{0};
        OpenWith([&](const Bytes&) -> std::vector<CPtyPeer::SReply> {
            const std::size_t i = turn++;
            if (i >= c.answers.size() || c.answers[i].empty())
                return {};
            return {{c.answers[i]}};
        });
        EXPECT_EQ(m_link.ExchangeAcknowledged(BuildReset, 10000, 200), c.result) << c.name;
        m_peer->WaitForFrames(c.sends);
        const auto received = m_peer->Received();
        EXPECT_EQ(received.size(), c.sends) << c.name;
        for (const Bytes& frame : received)
            EXPECT_EQ(frame, ResetFrame()) << c.name;
        m_link.Close();
        m_peer.reset();
    }
}

TEST_F(ReaderLinkTest, PatternsOnAClosedPortReportIt)
{
    EXPECT_EQ(m_link.ExchangeAcknowledged(BuildReset, 100, 0), EReaderResult::NotOpen);
    EXPECT_EQ(m_link.ExchangeAcceptedBySilence(BuildReset), EReaderResult::NotOpen);
    EXPECT_EQ(m_link.ReceiveExpectedWithNak(0xB3), EReaderResult::NotOpen);
    EXPECT_EQ(m_link.ReceiveExpected(0x19, 100), EReaderResult::NotOpen);
    EXPECT_EQ(m_link.SendOnly(BuildReset), EReaderResult::NotOpen);
}

// Pattern B: the reader's silence is consent.
TEST_F(ReaderLinkTest, CommandAcceptedBySilence)
{
    struct SCase {
        const char* name;
        Bytes answer; // sent to every request
        int attempts;
        EReaderResult result;
        std::size_t sends;
    };
    const SCase cases[] = {
        {"silence", {}, 3, EReaderResult::Ok, 1},
        {"ESC", CPtyPeer::Frame(CReaderFrame::Esc), 3, EReaderResult::Cancelled, 1},
        {"NAK every time", CPtyPeer::Frame(CReaderFrame::Nak), 3, EReaderResult::Bad, 3},
        {"ACK every time, four attempts", CPtyPeer::Frame(CReaderFrame::Ack), 4, EReaderResult::Bad, 4},
    };
    for (const SCase& c : cases) {
        OpenWith(
            [&](const Bytes&) -> std::vector<CPtyPeer::SReply> {
                if (c.answer.empty())
                    return {};
                return {{c.answer}};
            },
            1000);
        EXPECT_EQ(m_link.ExchangeAcceptedBySilence(BuildReset, c.attempts), c.result) << c.name;
        m_peer->WaitForFrames(c.sends);
        EXPECT_EQ(m_peer->Received().size(), c.sends) << c.name;
        m_link.Close();
        m_peer.reset();
    }
}

// Pattern C: a malformed reception is answered with NAK, three receptions at most.
TEST_F(ReaderLinkTest, ResponseWithNakRetry)
{
    OpenWith({}, 1000); // each NAK's answer must come inside the quiet window
    EXPECT_EQ(m_link.ReceiveExpectedWithNak(0xB3), EReaderResult::Silence);

    Bytes broken = CPtyPeer::Frame(0xB3, CPtyPeer::Text("00"));
    broken.back() ^= 1;
    const Bytes nak{0x02, 0x00, 0x02, 0x15, 0x03, 0x14};
    std::atomic<int> naks{0};
    m_peer->SetHandler([&](const Bytes& frame) -> std::vector<CPtyPeer::SReply> {
        if (frame == nak && ++naks < 3)
            return {{broken}};
        return {};
    });
    m_peer->Write(broken);
    EXPECT_EQ(m_link.ReceiveExpectedWithNak(0xB3), EReaderResult::Bad);
    // The peer records a frame before its handler runs: judge by what was recorded.
    EXPECT_TRUE(m_peer->WaitForFrames(3));
    EXPECT_EQ(m_peer->Received(), (std::vector<Bytes>{nak, nak, nak}));

    // A NAK brings the good frame: 0 with the frame in the buffer.
    m_peer->SetHandler([&](const Bytes&) -> std::vector<CPtyPeer::SReply> {
        return {{CPtyPeer::Frame(0xB3, CPtyPeer::Text("02ab"))}};
    });
    m_peer->Write(broken);
    EXPECT_EQ(m_link.ReceiveExpectedWithNak(0xB3), EReaderResult::Ok);
    EXPECT_EQ(m_link.DataLength(), 4u);
    EXPECT_EQ(m_link.Data()[2], 'a');

    m_peer->Write(CPtyPeer::Frame(CReaderFrame::Eot));
    EXPECT_EQ(m_link.ReceiveExpectedWithNak(0xB3), EReaderResult::Ended);
    m_peer->Write(CPtyPeer::Frame(0xB4));
    EXPECT_EQ(m_link.ReceiveExpectedWithNak(0xB3), EReaderResult::Bad);
}

// Pattern D: one reception of the expected code.
TEST_F(ReaderLinkTest, SingleResponse)
{
    OpenWith();
    struct SCase { Bytes input; EReaderResult result; } cases[] = {
        {CPtyPeer::Frame(0x19, CPtyPeer::Text("01")), EReaderResult::Ok},
        {CPtyPeer::Frame(CReaderFrame::Eot), EReaderResult::Ended},
        {CPtyPeer::Frame(CReaderFrame::Esc), EReaderResult::Bad},
        {{0x02, 0x00, 0x01, 0x03, 0x02}, EReaderResult::Bad},
        {{}, EReaderResult::Bad}, // silence
    };
    for (const SCase& c : cases) {
        m_peer->Write(c.input);
        EXPECT_EQ(m_link.ReceiveExpected(0x19, 20000), c.result);
    }
}

} // namespace
