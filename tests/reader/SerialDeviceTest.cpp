#include "platform/SerialDevice.h"

#include "support/PtyPeer.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <span>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(SerialDevice, ClosedPortReportsInvalidHandle)
{
    CSerialDevice port;
    std::size_t got = 1;
    char byte = 0;
    EXPECT_EQ(port.Setup(38400), EBADF);
    EXPECT_EQ(port.Read(&byte, 1, &got), EBADF);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(port.Write("x", 1), EBADF);
    EXPECT_EQ(port.WaitEvent(10), CSerialDevice::EEvent::Failed);
    EXPECT_EQ(port.LastError(), EBADF);
    EXPECT_NE(port.Open("/nonexistent/com1"), 0);
    EXPECT_FALSE(port.IsOpen());
}

TEST(SerialDevice, PseudoTerminalCarriesBytesAndReportsHangUp)
{
    CTempPrefix prefix;
    CPtyPeer peer(2);
    CSerialDevice port;
    ASSERT_EQ(port.Open(CPrefix::SerialPortLink(2)), 0);
    ASSERT_EQ(port.Setup(38400), 0);
    EXPECT_EQ(port.DropModemLines(), 0); // not supported by a pty: ignored
    EXPECT_EQ(port.Setup(12345), EINVAL);

    // Nothing buffered: a read returns at once with no bytes; the wait times out.
    char data[8];
    std::size_t got = 99;
    EXPECT_EQ(port.Read(data, sizeof(data), &got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(port.WaitEvent(30), CSerialDevice::EEvent::Timeout);

    // Bytes in both directions; raw mode passes control bytes unchanged.
    const CPtyPeer::Bytes frame = CReaderFrame::Build(CReaderFrame::Ack);
    ASSERT_EQ(port.Write(frame.data(), frame.size()), 0);
    ASSERT_TRUE(peer.WaitForFrames(1, 1000));
    EXPECT_EQ(peer.Received()[0], frame);
    peer.Write({0x02, 0x0D, 0x0A, 0x11, 0x13});
    CPtyPeer::Bytes read;
    while (read.size() < 5 && port.WaitEvent(2000) == CSerialDevice::EEvent::Character) {
        ASSERT_EQ(port.Read(data, sizeof(data), &got), 0);
        read.insert(read.end(), data, data + got);
    }
    EXPECT_EQ(read, (CPtyPeer::Bytes{0x02, 0x0D, 0x0A, 0x11, 0x13}));

    // The far end hangs up: an event, but not a received character.
    peer.HangUp();
    EXPECT_EQ(port.WaitEvent(1000), CSerialDevice::EEvent::LineEvent);
    EXPECT_EQ(port.Close(), 0);
    EXPECT_FALSE(port.IsOpen());
}

// A port on a bare pseudo-terminal whose far end (the master) the test reads itself.
class SerialDeviceOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(m_master, 0);
        ASSERT_EQ(::grantpt(m_master), 0);
        ASSERT_EQ(::unlockpt(m_master), 0);
        ASSERT_EQ(m_port.Open(::ptsname(m_master)), 0);
        ASSERT_EQ(m_port.Setup(38400), 0);
    }
    void TearDown() override
    {
        m_port.Close();
        if (m_master >= 0)
            ::close(m_master);
    }

    int m_master = -1;
    CSerialDevice m_port;
};

// A far end that takes nothing: the write gives up instead of blocking for ever.
TEST_F(SerialDeviceOnPty, WriteWithoutProgressEnds)
{
    const std::vector<char> data(256 * 1024, 'x'); // far more than a pty holds
    EXPECT_EQ(m_port.Write(data.data(), data.size(), 200), ETIMEDOUT);
    EXPECT_EQ(m_port.LastError(), ETIMEDOUT);
}

// Pieces larger than the line holds at once go out in order, each byte once, however
// the driver splits them.
TEST_F(SerialDeviceOnPty, PiecesGoOutInOrderAcrossPartialWrites)
{
    std::vector<std::uint8_t> first(3, 0x02), middle(40000), last(2, 0x03);
    for (std::size_t i = 0; i < middle.size(); ++i)
        middle[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    std::vector<std::uint8_t> expected = first;
    expected.insert(expected.end(), middle.begin(), middle.end());
    expected.insert(expected.end(), last.begin(), last.end());

    std::vector<std::uint8_t> carried;
    std::thread farEnd([&] {
        std::uint8_t chunk[1024];
        while (carried.size() < expected.size()) {
            pollfd pfd{m_master, POLLIN, 0};
            if (::poll(&pfd, 1, 5000) <= 0)
                return;
            const ssize_t n = ::read(m_master, chunk, sizeof(chunk));
            if (n <= 0)
                return;
            carried.insert(carried.end(), chunk, chunk + n);
        }
    });
    const std::span<const std::uint8_t> pieces[] = {first, middle, last};
    EXPECT_EQ(m_port.WritePieces(pieces), 0);
    farEnd.join();
    EXPECT_EQ(carried, expected);
}

} // namespace
