// The receipt printer's serial port on a pseudo-terminal: the receive ring at its limits,
// writes bounded when the far end stops taking bytes, and a far end that vanishes.
#include "agent/SerialPort.h"
#include "agent/SerialReceiveRing.h"
#include "tools/printercap/PrinterCapture.h"

#include "support/PtyPeer.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// CPtyPeer and CPrinterCapture take the number and CSerialPort takes the name, so these two must
// name the same port.
constexpr int kPort = 6;
constexpr const char* kPortName = "COM6";

// The port's notices, kept for the test; they come from the receive thread.
struct SNotices {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> texts;

    // The callback appends under the mutex and notifies only after releasing it, so a waiter that
    // wakes can take the lock at once.
    CSerialPort::FNotice Sink()
    {
        return [this](const std::string& text) {
            {
                std::lock_guard lock(mutex);
                texts.push_back(text);
            }
            arrived.notify_all();
        };
    }
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // The predicate form returns false after 10 s if `count` notices have not arrived, so a
        // missing notice fails the test instead of hanging it.
        return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return texts.size() >= count; });
    }
};

// Bounded wait for the receive thread to have collected `count` bytes.
bool WaitForQueued(const CSerialPort& port, std::size_t count)
{
    // At most 2000 polls of 5 ms each, about 10 s, before giving up.
    for (int i = 0; i < 2000 && port.QueuedCount() != count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return port.QueuedCount() == count;
}

TEST(SerialReceiveRing, HoldsAtMost8195AndTakesChunksWholeOrNotAtAll)
{
    CSerialReceiveRing ring;
    // Filled with 0, 1, 2, … wrapping every 256 bytes as uint8_t, so each byte's position can be
    // checked after taking.
    std::vector<std::uint8_t> bytes(CSerialReceiveRing::kSize);
    std::iota(bytes.begin(), bytes.end(), 0);

    // A chunk of 8196 bytes is refused whole, and the count stays at zero.
    EXPECT_FALSE(ring.PutChunk(bytes.data(), 8196)) << "the whole ring never fits";
    EXPECT_EQ(ring.Count(), 0u);
    // 6147 + 2048 = 8195, which fills the ring exactly.
    ASSERT_TRUE(ring.PutChunk(bytes.data(), 6147));
    EXPECT_TRUE(ring.PutChunk(bytes.data() + 6147, 2048)) << "exactly up to 8195";
    EXPECT_EQ(ring.Count(), 8195u);
    EXPECT_FALSE(ring.PutChunk(bytes.data(), 1));
    EXPECT_EQ(ring.Count(), 8195u) << "a chunk that does not fit leaves the ring as it was";

    // Taken out in order, across the wrap of the indices.
    std::vector<std::uint8_t> out(8195);
    // Taking 100 frees 100 places. Putting 100 back forces the write position to wrap, and the
    // ring is full again.
    ASSERT_EQ(ring.Take(out.data(), 100), 100u);
    ASSERT_TRUE(ring.PutChunk(bytes.data(), 100));
    EXPECT_FALSE(ring.PutChunk(bytes.data(), 1));
    ASSERT_EQ(ring.Take(out.data(), out.size()), 8195u);
    // The first 8095 bytes out are inputs 100 to 8194 in order. The last 100 are the chunk put
    // back after the wrap: 8095 + 100 = 8195.
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 8095, bytes.begin() + 100));
    EXPECT_TRUE(std::equal(out.begin() + 8095, out.end(), bytes.begin()));
    EXPECT_EQ(ring.Count(), 0u);
}

TEST(SerialPort, ReceiveThreadFillsTheRingToItsLimitThenDropsAndReports)
{
    CTempPrefix prefix;
    CPtyPeer peer(kPort);
    SNotices notices;
    CSerialPort port;
    port.SetNotice(notices.Sink());
    // Open returns 1 on success and 0 on failure.
    ASSERT_EQ(port.Open(kPortName, "9600"), 1);
    ASSERT_TRUE(port.IsOpen());

    // Exactly the ring's capacity, so this fills it without a notice.
    peer.Write(CPtyPeer::Bytes(8195, 0x55));
    ASSERT_TRUE(WaitForQueued(port, 8195)) << port.QueuedCount();
    EXPECT_TRUE(notices.texts.empty());

    // One byte more does not fit. It is dropped, a single notice is reported, and the count stays
    // at 8195.
    peer.Write({0x66});
    ASSERT_TRUE(notices.WaitFor(1));
    EXPECT_EQ(notices.texts.front(), "m_QueueRead FULL!");
    EXPECT_EQ(port.QueuedCount(), 8195u);

    std::uint8_t buffer[16];
    EXPECT_EQ(port.Read(buffer, sizeof(buffer)), 0u) << "the thread took everything";
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPort, OpensOnlyRealPortNamesAndSpeedsAndNeverHalfway)
{
    CTempPrefix prefix;
    CPtyPeer peer(kPort);
    CSerialPort port;
    // "COM7" has no pseudo-terminal, "LPT6" is not a COM name, and "96OO" contains letters.
    EXPECT_EQ(port.Open("COM7", "9600"), 0) << "no such link";
    EXPECT_EQ(port.Open("LPT6", "9600"), 0);
    EXPECT_EQ(port.Open(kPortName, "96OO"), 0);
    EXPECT_EQ(port.Open(kPortName, "1234"), 0) << "a speed the line cannot take";
    EXPECT_FALSE(port.IsOpen());
    // A port that never opened writes nothing.
    EXPECT_EQ(port.Write("x", 1), 0u);

    // The failed attempts left no lock behind; the port is then held exclusively.
    ASSERT_EQ(port.Open("\\\\.\\COM6", "9600"), 1);
    CSerialPort other;
    // While `port` holds COM6, a second object cannot open it.
    EXPECT_EQ(other.Open(kPortName, "9600"), 0);
}

TEST(SerialPort, WriteToALineThatStopsTakingBytesEndsWithWhatWentOut)
{
    CTempPrefix prefix;
    CPrinterCapture printer;
    std::string error;
    ASSERT_TRUE(printer.Start(kPort, error)) << error;
    printer.SetPaused(true);
    CSerialPort port;
    ASSERT_EQ(port.Open(kPortName, "115200"), 1);  // 2 ms per byte: each stalled write ends soon

    const std::vector<std::uint8_t> chunk(64, 'x');
    std::size_t written = 0, last = chunk.size();
    // Writes 64-byte chunks until one comes back short, with at most 100000 tries. `last` takes
    // each returned count, and `written` adds it, so `written` is what the port reported sending.
    for (int i = 0; i < 100000 && last == chunk.size(); ++i)
        written += last = port.Write(chunk.data(), chunk.size());
    ASSERT_LT(last, chunk.size()) << "the line never filled up";
    last = port.Write(chunk.data(), chunk.size());
    EXPECT_LT(last, chunk.size()) << "a full line stays full";
    written += last;

    printer.SetPaused(false);
    // Once unpaused, the printer must receive exactly the sum of the counts that Write reported,
    // including the short ones.
    ASSERT_TRUE(printer.WaitForBytes(written, 10000));
    EXPECT_EQ(port.Write(chunk.data(), chunk.size()), chunk.size());
    ASSERT_TRUE(printer.WaitForBytes(written + chunk.size(), 10000));
    EXPECT_EQ(printer.Received().size(), written + chunk.size()) << "the count told what reached the printer";
}

TEST(SerialPort, FarEndThatHangsUpLeavesWritesAndReadsAtZero)
{
    CTempPrefix prefix;
    auto peer = std::make_unique<CPtyPeer>(kPort);
    CSerialPort port;
    ASSERT_EQ(port.Open(kPortName, "9600"), 1);
    ASSERT_EQ(port.Write("ab", 2), 2u);
    // After the hang-up the peer object is destroyed, so nothing is left on the far side.
    peer->HangUp();
    peer.reset();  // its side of the terminal is gone entirely

    std::uint8_t buffer[8];
    // Writes and reads return 0 after the hang-up, but the port stays open until Close.
    EXPECT_EQ(port.Write("cd", 2), 0u);
    EXPECT_EQ(port.Read(buffer, sizeof(buffer)), 0u);
    EXPECT_TRUE(port.IsOpen());
    port.Close();  // joins the receive thread, which saw the hang-up
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Write("ef", 2), 0u);
}

}  // namespace
