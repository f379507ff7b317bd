/*
 * Drives CReaderTransactionCommands over a CReaderLink whose far end is a pseudo-terminal peer.
 * The tests check request payloads byte for byte, the card-data wait with its progress, prompt and
 * retry handling, the pad answers for PIN, card PIN, account and signature, and the event poll.
 * Before each test the fixture opens the link to the peer, shortens its waits and pins the
 * commands' clock, so the card-read time field is always the same. A test either writes answer
 * frames to the line before the call or gives the peer a handler that replies to each received
 * frame, each reply with a delay. Received and WaitForFrames then show what was sent, and
 * LastResult shows how the latest receive ended.
 */
#include "engine/reader/ReaderTransactionCommands.h"

#include "support/PtyPeer.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace {

using Bytes = CPtyPeer::Bytes;
using Commands = CReaderTransactionCommands;
constexpr int kPort = 4;

// Joins the parts, in order, into one byte vector.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Text bytes without a terminating zero.
Bytes T(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes Fill(std::size_t n, std::uint8_t b) { return Bytes(n, b); }

// Data of an IC card answer (0x11) with `icLength` bytes of IC data.
Bytes IcCardData(const std::string& result, std::size_t icLength, const std::string& count, const std::string& block10 = "")
{
    // The fixed blocks run 32, 40, 10, 48, 204, 40, 10 and 48 bytes, followed by the 2-byte result
    // and the 16-byte block 9. This puts the IC length at offsets 450 and 451.
    Bytes d = Cat({T(std::string(32, 'I')), T("9410123456****78=2812" + std::string(19, ' ')), Fill(10, 0xA1),
                   Fill(48, 0xB2), Fill(204, 0xC3), T(std::string(40, 'S')), Fill(10, 0xD4), Fill(48, 0xE5), T(result),
                   T("BLOCK9----------")});
    // Big-endian: a length of 2000 is written as 0x07, 0xD0.
    d.push_back(static_cast<std::uint8_t>(icLength >> 8));
    d.push_back(static_cast<std::uint8_t>(icLength & 0xFF));
    // Each IC byte is its index cut to 8 bits, so a test can tell which byte landed where.
    for (std::size_t i = 0; i < icLength; ++i)
        d.push_back(static_cast<std::uint8_t>(i));
    d.push_back(0x1C);
    // The 0x1C separator is followed by the two-digit count, "00" and the optional block 10 text.
    d = Cat({d, T(count), T("00"), T(block10)});
    return d;
}

Bytes AccountListData()
{
    // Result "00", then ten 16-byte fields each ended by 0x1C, for 2 + 10 * 17 = 172 bytes; seven
    // are ACCOUNT names and three are EXTRA names.
    Bytes d = T("00");
    for (int i = 0; i < 10; ++i) {
        std::string f = i < 7 ? "ACCOUNT-" + std::to_string(i) : "EXTRA-" + std::to_string(i);
        f.resize(16, ' ');
        d = Cat({d, T(f), Bytes{0x1C}});
    }
    return d;
}

const Commands::PadLines kLines = {"LINE ONE", "LINE TWO", "LINE THREE", "LINE FOUR"};

// Pads text to the 16-byte line width with spaces; text must be at most 16 characters.
std::string Line(const std::string& text) { return text + std::string(16 - text.size(), ' '); }

class ReaderTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The peer comes first because it creates the port link that Open looks for.
        m_peer = std::make_unique<CPtyPeer>(kPort);
        ASSERT_EQ(m_link.Open(kPort, 115200), EReaderResult::Ok);
        m_link.SetWaitCap(1000);  // the twenty-second waits are cut for the tests
        m_link.SetQuietMs(250);  // room for a loaded machine before silence counts as consent
        // A fixed time for the card-read time field. tm_isdst -1 leaves the daylight-saving choice
        // to mktime, so the local fields come back as set.
        m_commands.SetClock([] {
            std::tm t{};
            t.tm_year = 2026 - 1900;
            t.tm_mon = 11;
            t.tm_mday = 12;
            t.tm_hour = 9;
            t.tm_min = 30;
            t.tm_sec = 5;
            t.tm_isdst = -1;
            return std::mktime(&t);
        });
    }

    // The frames the reader received, waiting (bounded) for `count` of them.
    std::vector<Bytes> Sent(std::size_t count)
    {
        // EXPECT rather than ASSERT: after a failed wait the frames so far are still returned, and
        // the caller's size checks report the shortfall.
        EXPECT_TRUE(m_peer->WaitForFrames(count, 3000));
        return m_peer->Received();
    }

    CTempPrefix m_prefix;
    std::unique_ptr<CPtyPeer> m_peer;
    CReaderLink m_link;
    Commands m_commands{m_link};
};

// ---- requests, byte for byte ----

TEST_F(ReaderTransactionTest, CardReadRequestCarriesItsFixedLayout)
{
    ASSERT_EQ(m_commands.RequestCardRead("06", "50000", '2', '0', " "), EReaderResult::Ok);
    // Sizes are code 1, type 2, amount 10 right-aligned with '0', time 14, two flag bytes, then 5,
    // 1, 3 and 2, a fixed 16-byte text and the caller's text padded to 32, for 88 in all.
    const Bytes expected = Cat({Bytes{0x10}, T("06"), T("0000050000"), T("20261212093005"), T("2"), T("0"), T("00011"),
                                T("0"), T("140"), T("01"), T("5E1A09C3D47B28F6"), T(std::string(32, ' '))});
    ASSERT_EQ(expected.size(), 88u);
    const auto frames = Sent(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][1], 0x00);
    EXPECT_EQ(frames[0][2], 89);  // LEN = 88 + 1
    EXPECT_EQ(CPtyPeer::Payload(frames[0]), expected);

    // Other types carry "006"; the text is left-aligned and cut at 32 bytes.
    ASSERT_EQ(m_commands.RequestCardRead("01", "1234", '0', '0', std::string(40, 'x')), EReaderResult::Ok);
    const Bytes second = CPtyPeer::Payload(Sent(2)[1]);
    // The amount is right-aligned with '0', and offsets 35 to 37 hold "006" for type "01". The 40
    // x's are cut to 32 from offset 56.
    EXPECT_EQ(Bytes(second.begin() + 3, second.begin() + 13), T("0000001234"));
    EXPECT_EQ(Bytes(second.begin() + 35, second.begin() + 38), T("006"));
    EXPECT_EQ(Bytes(second.begin() + 56, second.end()), T(std::string(32, 'x')));

    // Fixed-width fields of a caller end at their first zero byte, as C text does.
    using namespace std::string_view_literals;
    // Each view ends at its first zero byte, which leaves "06", 50000 and "AB"; the last is padded
    // with spaces to 32.
    ASSERT_EQ(m_commands.RequestCardRead("06\0"sv, "50000\0\0\0\0\0"sv, '0', '0', "AB\0\0\0\0"sv), EReaderResult::Ok);
    const Bytes third = CPtyPeer::Payload(Sent(3)[2]);
    EXPECT_EQ(Bytes(third.begin() + 1, third.begin() + 13), T("060000050000"));
    EXPECT_EQ(Bytes(third.begin() + 35, third.begin() + 38), T("140"));
    EXPECT_EQ(Bytes(third.begin() + 56, third.end()), T("AB" + std::string(30, ' ')));
}

TEST_F(ReaderTransactionTest, CardReadIsRetriedFourTimesThenFails)
{
    // Every request is answered with NAK at once, so the read goes out four times and then fails
    // as Bad.
    m_peer->SetHandler([](const Bytes&) { return std::vector<CPtyPeer::SReply>{{CPtyPeer::Frame(0x15), 0}}; });
    EXPECT_EQ(m_commands.RequestCardRead("01", "1000", '0', '0', " "), EReaderResult::Bad);
    EXPECT_EQ(m_peer->Received().size(), 4u);
}

TEST_F(ReaderTransactionTest, PadRequestsAreBuiltFromTheirLayouts)
{
    ASSERT_EQ(m_commands.StartPinEntry(0, kLines), EReaderResult::Ok);
    ASSERT_EQ(m_commands.StartPinEntry(1, kLines), EReaderResult::Ok);
    ASSERT_EQ(m_commands.StartCardPinEntry("1*2=9", kLines), EReaderResult::Ok);
    ASSERT_EQ(m_commands.StartSignature(kLines), EReaderResult::Ok);
    const std::string_view fields[10] = {"ACC-1", "ACC-22", std::string_view("ACC-333\0\0\0", 10), "", "", "", "", "X", "", ""};
    ASSERT_EQ(m_commands.StartAccountSelection("TITLE", fields, "00"), EReaderResult::Ok);
    const Bytes pin = {'1', '2', '3', '4', '5', '6', ' '};
    ASSERT_EQ(m_commands.ContinueWithPin(pin), EReaderResult::Ok);
    const Bytes account = T("110-123-456");
    ASSERT_EQ(m_commands.ContinueWithAccount(account), EReaderResult::Ok);

    const auto frames = Sent(7);
    ASSERT_EQ(frames.size(), 7u);
    // Four 16-byte lines with three 0x1C between them make 67 bytes, shared by the PIN, card PIN
    // and signature requests.
    const Bytes lines = Cat({T(Line("LINE ONE")), {0x1C}, T(Line("LINE TWO")), {0x1C}, T(Line("LINE THREE")), {0x1C},
                             T(Line("LINE FOUR"))});
    // PIN entry is 0xA3, the mode digit, "13", the lines, 0x1C and "03", so 1 + 1 + 2 + 67 + 1 + 2
    // = 74.
    const Bytes pinEntry = Cat({{0xA3}, T("0"), T("13"), lines, {0x1C}, T("03")});
    EXPECT_EQ(pinEntry.size(), 74u);
    EXPECT_EQ(CPtyPeer::Payload(frames[0]), pinEntry);
    // The second request carries mode digit '1'.
    EXPECT_EQ(CPtyPeer::Payload(frames[1])[1], '1');

    // The card string "1*2=9" goes out as "102" after the 0xA4 code, followed by 0x1C; the total
    // is 1 + 3 + 1 + 2 + 16 + 4 + 67 + 1 + 2 = 97.
    const Bytes cardPin = Cat({{0xA4}, T("102"), {0x1C}, T("01"), T("5E1A09C3D47B28F6"), T("0006"), lines, {0x1C}, T("03")});
    EXPECT_EQ(cardPin.size(), 3u + 94u);
    EXPECT_EQ(CPtyPeer::Payload(frames[2]), cardPin);

    const Bytes signature = Cat({{0xA1}, T("00"), T("5E1A09C3D47B28F6"), lines});
    EXPECT_EQ(signature.size(), 86u);
    EXPECT_EQ(CPtyPeer::Payload(frames[3]), signature);

    // The title is padded to 16, and it and each of the ten fields end with 0x1C. Fields go out
    // unpadded, empty ones leave just their separator, and ACC-333 stops at its first zero byte.
    // That gives 30 fixed bytes plus 5 + 6 + 7 + 1 bytes of text.
    const Bytes selection = Cat({{0xC3}, T(Line("TITLE")), {0x1C}, T("ACC-1"), {0x1C}, T("ACC-22"), {0x1C}, T("ACC-333"),
                                 {0x1C, 0x1C, 0x1C, 0x1C, 0x1C}, T("X"), {0x1C, 0x1C, 0x1C}, T("00")});
    EXPECT_EQ(selection.size(), 30u + 5 + 6 + 7 + 1);
    EXPECT_EQ(CPtyPeer::Payload(frames[4]), selection);

    // The PIN request is 0x18 and the six digits; the seventh byte, a space, is not sent.
    EXPECT_EQ(CPtyPeer::Payload(frames[5]), Cat({{0x18}, T("1234"), T("56")}));
    // The account is padded with zero bytes to 16: 11 bytes of text and 5 zeros.
    EXPECT_EQ(CPtyPeer::Payload(frames[6]), Cat({{0x32}, T("110-123-456"), Fill(5, 0)}));
}

// ---- the card-data wait ----

TEST_F(ReaderTransactionTest, ProgressThenCardDataFillsTheOutputsOnce)
{
    Commands::SCardData out;
    // The 0x34 progress frame comes first and is passed over; the 0x11 answer then fills the
    // blocks.
    m_peer->Write(CPtyPeer::Frame(0x34, T("01")));
    m_peer->Write(CPtyPeer::Frame(0x11, IcCardData("00", 3, "00")));
    ASSERT_EQ(m_commands.ReceiveCardData("01", '0', out), EReaderResult::Ok);
    EXPECT_EQ(std::string(out.block1), std::string(32, 'I'));
    EXPECT_EQ(std::string(out.block2), "9410123456****78=2812" + std::string(19, ' '));
    EXPECT_EQ(out.block3[0], 0xA1);
    EXPECT_EQ(out.block5[203], 0xC3);
    EXPECT_EQ(std::string(out.resultCode), "00");
    EXPECT_EQ(std::string(out.block9), "BLOCK9----------");
    // icLength comes from the big-endian length field, 3 here, and icData[2] is the IC byte with
    // index 2.
    EXPECT_EQ(out.icLength, 3u);
    EXPECT_EQ(out.icData[2], 2);
    EXPECT_EQ(std::string(out.block10), std::string(16, ' '));  // count "00", no prompt
    EXPECT_TRUE(m_peer->Received().empty());                     // nothing sent to the reader
    EXPECT_EQ(m_link.DataLength(), 0u);                           // the frame buffer was cleared
}

TEST_F(ReaderTransactionTest, PromptIsAnsweredAndMarksTheCardPin)
{
    m_link.SetWaitCap(3000);  // the answer and its pause stay well inside the progress bound
    Commands::SCardData out;
    m_peer->Write(CPtyPeer::Frame(0x16));
    m_peer->Write(CPtyPeer::Frame(0x11, IcCardData("00", 0, "00")));
    ASSERT_EQ(m_commands.ReceiveCardData("01", '0', out), EReaderResult::Ok);
    // The 0x16 prompt is answered with 0x17 "00", and block 10 becomes "01" followed by spaces.
    EXPECT_EQ(std::string(out.block10), "01" + std::string(14, ' '));
    const auto frames = Sent(1);
    ASSERT_EQ(frames.size(), 1u);
    // The check byte is the XOR of the length, the payload and ETX, as in every frame.
    EXPECT_EQ(frames[0], (Bytes{0x02, 0x00, 0x04, 0x17, 0x30, 0x30, 0x03, 0x00 ^ 0x04 ^ 0x17 ^ 0x30 ^ 0x30 ^ 0x03}));

    // A count other than "00" takes card block 10 from the frame.
    m_peer->Write(CPtyPeer::Frame(0x11, IcCardData("00", 0, "01", "PINBLOCK-FROM-RD")));
    ASSERT_EQ(m_commands.ReceiveCardData("01", '0', out), EReaderResult::Ok);
    EXPECT_EQ(std::string(out.block10), "PINBLOCK-FROM-RD");
}

// A reader that says nothing but "in progress" does not hold the waiting thread for good:
// the wait ends as silence (the worker polls again and can stop) while frames still come.
TEST_F(ReaderTransactionTest, EndlessProgressEndsTheWaitAsSilence)
{
    m_link.SetWaitCap(1000);  // cuts the progress bound to a second
    // Forty frames 100 ms apart would run for about four seconds, well past the one-second cap.
    constexpr int kFrames = 40;
    std::atomic<int> written = 0;
    std::atomic<bool> stop = false;
    std::thread reader([&] {
        for (int i = 0; i < kFrames && !stop; ++i, ++written) {
            m_peer->Write(CPtyPeer::Frame(0x34, T("01")));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    Commands::SCardData out;
    EXPECT_EQ(m_commands.ReceiveCardData("01", '0', out), EReaderResult::Silence);
    // Not all frames had been written when the wait returned, so the wait ended on its own bound
    // while progress frames still came.
    EXPECT_LT(written.load(), kFrames);  // it did not wait for the reader to fall silent
    stop = true;
    reader.join();
    // A wait that ends in silence leaves the result code zero.
    EXPECT_EQ(out.resultCode[0], 0);
}

// While the customer signs, the pad streams pen positions and the card data can take
// longer than one poll: the worker polls again on 7. The polls are one wait: the card
// data is asked for once, and a prompt answered in an earlier poll still marks the PIN.
TEST_F(ReaderTransactionTest, CardWaitKeepsItsRequestAndPromptAcrossPolls)
{
    // The handler plays the pad. 0xA2 gets the 0x16 prompt. The 0x17 answer gets ten pen status
    // frames 20 ms apart, then the card data after 1500 ms, which is past the one-second cap, so
    // an earlier poll ends in Silence.
    m_peer->SetHandler([](const Bytes& frame) {
        std::vector<CPtyPeer::SReply> replies;
        const Bytes payload = CPtyPeer::Payload(frame);
        if (payload == Bytes{0xA2})
            replies.push_back({CPtyPeer::Frame(0x16), 0});
        if (!payload.empty() && payload[0] == 0x17) {
            for (std::uint8_t x = 10; x < 20; ++x)
                replies.push_back({CReaderFrame::BuildStatus(0xB1, x, 0x34), 20});
            // Well after the poll that answered the prompt has ended in silence.
            replies.push_back({CPtyPeer::Frame(0x11, IcCardData("00", 4, "00")), 1500});
        }
        return replies;
    });
    Commands::SCardData out;
    EReaderResult result = EReaderResult::Silence;
    // Up to six polls in mode '1', each Silence polled again as a worker would.
    for (int poll = 0; poll < 6 && result == EReaderResult::Silence; ++poll)
        result = m_commands.ReceiveCardData("01", '1', out);
    ASSERT_EQ(result, EReaderResult::Ok);
    EXPECT_EQ(out.icLength, 4u);
    EXPECT_EQ(std::string(out.block10), "01" + std::string(14, ' '));

    m_link.SendCode(0x99);  // a mark behind everything the wait sent
    ASSERT_TRUE(m_peer->WaitForFrames(3));
    std::vector<Bytes> payloads;
    for (const Bytes& frame : m_peer->Received())
        payloads.push_back(CPtyPeer::Payload(frame));
    // Only one 0xA2 went out, so later polls did not ask again, yet block 10 still carries the
    // mark from a prompt answered in an earlier poll.
    EXPECT_EQ(payloads, (std::vector<Bytes>{{0xA2}, {0x17, '0', '0'}, {0x99}}));
}

// A hung-up line is a failure: a worker that polls again on 7 would spin on it.
TEST_F(ReaderTransactionTest, HungUpLineEndsEveryWaitWithAFailure)
{
    m_peer->HangUp();
    const struct {
        const char* name;
        std::function<EReaderResult()> receive;
    } cases[] = {
        {"card data", [&] { Commands::SCardData out; return m_commands.ReceiveCardData("01", '0', out); }},
        {"card data, read and sign", [&] { Commands::SCardData out; return m_commands.ReceiveCardData("01", '3', out); }},
        {"PIN entry", [&] { Commands::SEntryAnswer out; return m_commands.ReceivePinEntry(out); }},
        {"pad event", [&] { Commands::SReaderEvent out; return m_commands.PollReaderEvent(out); }},
        {"signature", [&] { Commands::SSignatureData out; return m_commands.ReceiveSignature(out); }},
    };
    // Every receive in the table, the mode '3' card wait included, ends in Bad.
    for (const auto& c : cases)
        EXPECT_EQ(c.receive(), EReaderResult::Bad) << c.name;
}

TEST_F(ReaderTransactionTest, CashTypeTakesTheAccountListAndIgnoresIcData)
{
    Commands::SCardData out;
    // Type "03" takes a 0x33 account list. The result code becomes "10" although the frame's own
    // result is "00", and the ten fields are copied 16 bytes each.
    m_peer->Write(CPtyPeer::Frame(0x33, AccountListData()));
    ASSERT_EQ(m_commands.ReceiveCardData("03", '0', out), EReaderResult::Ok);
    EXPECT_EQ(std::string(out.resultCode), "10");
    EXPECT_EQ(std::string(out.fields[0]), Line("ACCOUNT-0"));
    EXPECT_EQ(std::string(out.fields[6]), Line("ACCOUNT-6"));
    EXPECT_EQ(std::string(out.fields[9]), Line("EXTRA-9"));
    // The card blocks stay zero.
    EXPECT_EQ(out.block1[0], 0);

    // An IC answer to a cash IC read copies nothing but still ends the wait.
    Commands::SCardData untouched;
    m_peer->Write(CPtyPeer::Frame(0x11, IcCardData("00", 0, "00")));
    ASSERT_EQ(m_commands.ReceiveCardData("03", '0', untouched), EReaderResult::Ok);
    EXPECT_EQ(untouched.block1[0], 0);
    EXPECT_EQ(untouched.resultCode[0], 0);

    // 0x31 fills the first 30 and 151 bytes of blocks 4 and 5.
    m_peer->Write(CPtyPeer::Frame(0x31, Cat({Fill(30, 0x44), Fill(151, 0x55), T("04")})));
    ASSERT_EQ(m_commands.ReceiveCardData("03", '0', out), EReaderResult::Ok);
    // The two bytes after the 181 block bytes become the result code.
    EXPECT_EQ(std::string(out.resultCode), "04");
    EXPECT_EQ(out.block4[29], 0x44);
    EXPECT_EQ(out.block5[150], 0x55);
}

TEST_F(ReaderTransactionTest, FallbackAnswerCarriesFiveFields)
{
    Commands::SCardData out;
    // A 0x13 answer is result "01" followed by five 16-byte fields, each ended by 0x1C.
    Bytes data = T("01");
    for (int i = 0; i < 5; ++i)
        data = Cat({data, T(Line("FIELD" + std::to_string(i))), {0x1C}});
    m_peer->Write(CPtyPeer::Frame(0x13, data));
    ASSERT_EQ(m_commands.ReceiveCardData("01", '0', out), EReaderResult::Ok);
    EXPECT_EQ(std::string(out.resultCode), "01");
    EXPECT_EQ(std::string(out.fields[4]), Line("FIELD4"));
}

TEST_F(ReaderTransactionTest, OverlongIcDataKeepsWhatFitsAndReadsTheRestAtTheRealOffset)
{
    Commands::SCardData out;
    // The 2000 IC bytes end at offset 452 + 2000 = 2452, more than icData holds.
    m_peer->Write(CPtyPeer::Frame(0x11, IcCardData("00", 2000, "01", "AFTER-THE-ICDATA")));
    ASSERT_EQ(m_commands.ReceiveCardData("01", '0', out), EReaderResult::Ok);
    // icLength is capped at kIcDataCapacity, and icTruncated is set.
    EXPECT_EQ(out.icLength, Commands::kIcDataCapacity);
    EXPECT_TRUE(out.icTruncated);
    EXPECT_EQ(out.icData[1535], static_cast<std::uint8_t>(1535));
    // Block 10 is found after all 2000 IC bytes, not after the part that was kept.
    EXPECT_EQ(std::string(out.block10), "AFTER-THE-ICDATA");
}

TEST_F(ReaderTransactionTest, CardWaitFailures)
{
    struct SCase {
        const char* name;
        std::vector<Bytes> frames;
        EReaderResult expected;
        EReaderResult lastReceive;  // the link keeps the result of the wait's latest receive
    };
    // A well-formed IC answer without IC data, the baseline the broken cases are made from.
    const Bytes good = CPtyPeer::Frame(0x11, IcCardData("00", 0, "00"));
    Bytes badLrc = good;
    badLrc.back() ^= 0xFF;
    // Well-formed but shorter than its layout (IC length says 50, the frame ends earlier).
    const Bytes longData = IcCardData("00", 50, "00");
    // The IC data would end at 452 + 50 = 502, but the frame stops at 460.
    const Bytes truncated = CPtyPeer::Frame(0x11, Bytes(longData.begin(), longData.begin() + 460));
    // A NAK ends the wait as OpenFailed although its receive was Ok. Broken frames are Bad on the
    // link too, while truncated answers are well-formed frames the commands refuse, so the link
    // still shows Ok. Three failures end the wait, yet a good frame after two still succeeds, and
    // an unknown final code ends it as Ok.
    const SCase cases[] = {
        {"NAK", {CPtyPeer::Frame(0x15)}, EReaderResult::OpenFailed, EReaderResult::Ok},
        {"silence", {}, EReaderResult::Silence, EReaderResult::Silence},
        {"three broken frames", {badLrc, badLrc, badLrc}, EReaderResult::Bad, EReaderResult::Bad},
        {"three truncated answers", {truncated, truncated, truncated}, EReaderResult::Bad, EReaderResult::Ok},
        {"two broken then good", {badLrc, truncated, good}, EReaderResult::Ok, EReaderResult::Ok},
        {"garbage and a status frame first", {Bytes{0x55, 0xAA}, CReaderFrame::BuildStatus(0xB1, 1, 2), good}, EReaderResult::Ok, EReaderResult::Ok},
        {"an unknown final code", {CPtyPeer::Frame(0x77, T("xx"))}, EReaderResult::Ok, EReaderResult::Ok},
        {"ESC", {CPtyPeer::Frame(0x1B)}, EReaderResult::Cancelled, EReaderResult::Ok},
        {"EOT", {CPtyPeer::Frame(0x04)}, EReaderResult::Ended, EReaderResult::Ok},
    };
    for (const SCase& c : cases) {
        Commands::SCardData out;
        for (const Bytes& f : c.frames)
            m_peer->Write(f);
        EXPECT_EQ(m_commands.ReceiveCardData("01", '0', out), c.expected) << c.name;
        EXPECT_EQ(m_link.LastResult(), c.lastReceive) << c.name;
        // Leftover bytes of a case are dropped so they cannot answer the next one.
        m_link.DiscardInput();
    }
    m_link.Close();
    Commands::SCardData out;
    // A closed link gives NotOpen.
    EXPECT_EQ(m_commands.ReceiveCardData("01", '0', out), EReaderResult::NotOpen);
}

TEST_F(ReaderTransactionTest, ReadAndSignModeLooksFirstThenAsksWithSignatureRequest)
{
    // The card data is already waiting: no request goes out.
    Commands::SCardData out;
    m_peer->Write(CPtyPeer::Frame(0x11, IcCardData("00", 8, "00")));
    // Mode '1' finds the card data already waiting and sends nothing.
    ASSERT_EQ(m_commands.ReceiveCardData("01", '1', out), EReaderResult::Ok);
    EXPECT_EQ(out.icLength, 8u);
    EXPECT_EQ(std::string(out.block2).substr(0, 6), "941012");
    EXPECT_TRUE(m_peer->Received().empty());

    // Nothing waiting: the single code 0xA2 asks the pad to send it again.
    m_peer->SetHandler([](const Bytes& frame) {
        std::vector<CPtyPeer::SReply> replies;
        if (CPtyPeer::Payload(frame) == Bytes{0xA2})
            replies.push_back({CPtyPeer::Frame(0x11, IcCardData("00", 5, "00")), 0});
        return replies;
    });
    // In mode '3' with nothing waiting, the wait sends the single code 0xA2, and the handler
    // answers with card data.
    Commands::SCardData again;
    ASSERT_EQ(m_commands.ReceiveCardData("01", '3', again), EReaderResult::Ok);
    EXPECT_EQ(again.icLength, 5u);
    EXPECT_EQ(CPtyPeer::Payload(Sent(1)[0]), Bytes{0xA2});
}

// ---- pad answers ----

TEST_F(ReaderTransactionTest, PinEntryAnswers)
{
    struct SCase {
        const char* name;
        Bytes data;
        EReaderResult result;
        std::size_t count;
        bool truncated;
    };
    // Data starts with a two-digit count of the bytes that follow. A count of 50 keeps 40 and sets
    // truncated, while a count beyond the frame or a non-digit count is Bad.
    const SCase cases[] = {
        {"six bytes", T("06123456"), EReaderResult::Ok, 6, false},
        {"four bytes", T("041234"), EReaderResult::Ok, 4, false},
        {"none", T("00"), EReaderResult::Ok, 0, false},
        {"over-long answer keeps 40", Cat({T("50"), Fill(50, '7')}), EReaderResult::Ok, 40, true},
        {"count beyond the frame", T("09123"), EReaderResult::Bad, 0, false},
        {"count not digits", T("x1123"), EReaderResult::Bad, 0, false},
    };
    for (const SCase& c : cases) {
        Commands::SEntryAnswer out;
        m_peer->Write(CPtyPeer::Frame(0xB3, c.data));
        ASSERT_EQ(m_commands.ReceivePinEntry(out), c.result) << c.name;
        if (c.result != EReaderResult::Ok)
            continue;
        EXPECT_EQ(out.count, c.count) << c.name;
        EXPECT_EQ(out.truncated, c.truncated) << c.name;
        // The entered bytes start after the two count digits.
        EXPECT_EQ(Bytes(out.bytes, out.bytes + out.count), Bytes(c.data.begin() + 2, c.data.begin() + 2 + static_cast<long>(c.count)))
            << c.name;
        // A zero byte follows the kept bytes.
        EXPECT_EQ(out.bytes[out.count], 0) << c.name;
    }
    Commands::SEntryAnswer out;
    // With nothing on the line the receive is Silence, and EOT gives Ended.
    EXPECT_EQ(m_commands.ReceivePinEntry(out), EReaderResult::Silence);
    m_peer->Write(CPtyPeer::Frame(0x04));
    EXPECT_EQ(m_commands.ReceivePinEntry(out), EReaderResult::Ended);
}

TEST_F(ReaderTransactionTest, MalformedPadAnswerIsAskedForAgainWithNak)
{
    // A 0xB4 answer is count "01", "00" and a 16-byte PIN block.
    const Bytes good = CPtyPeer::Frame(0xB4, Cat({T("01"), T("00"), Fill(16, 0x5C)}));
    Bytes bad = good;
    bad.back() ^= 0x01;
    // The good frame comes only in reply to NAK, so Ok shows the broken frame was answered with
    // NAK.
    m_peer->SetHandler([good](const Bytes& frame) {
        return CPtyPeer::Payload(frame) == Bytes{0x15} ? std::vector<CPtyPeer::SReply>{{good, 0}} : std::vector<CPtyPeer::SReply>{};
    });
    m_peer->Write(bad);
    Commands::SCardPinAnswer out;
    ASSERT_EQ(m_commands.ReceiveCardPinEntry(out), EReaderResult::Ok);
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(Bytes(out.pinBlock, out.pinBlock + 16), Fill(16, 0x5C));

    // A PIN answer too short for its block is refused.
    m_peer->Write(CPtyPeer::Frame(0xB4, T("01001234")));
    // "01001234" leaves 4 bytes where the block needs 16.
    EXPECT_EQ(m_commands.ReceiveCardPinEntry(out), EReaderResult::Bad);
}

TEST_F(ReaderTransactionTest, AccountSelectionAnswerGivesTheFirstSixteenBytes)
{
    Commands::SAccountAnswer out;
    m_peer->Write(CPtyPeer::Frame(0xD3, T("220-987-654321  EXTRA")));
    ASSERT_EQ(m_commands.ReceiveAccountSelection(out), EReaderResult::Ok);
    // frameLength is 2 + 21 for 21 data bytes, and account takes the first 16 of them.
    EXPECT_EQ(out.frameLength, 2 + 21);
    EXPECT_EQ(Bytes(out.account, out.account + 16), T("220-987-654321  "));
    // A short answer leaves the rest zero.
    m_peer->Write(CPtyPeer::Frame(0xD3, T("12")));
    ASSERT_EQ(m_commands.ReceiveAccountSelection(out), EReaderResult::Ok);
    EXPECT_EQ(Bytes(out.account, out.account + 4), (Bytes{'1', '2', 0, 0}));
}

// ---- signature ----

TEST_F(ReaderTransactionTest, SignatureAnswers)
{
    struct SCase {
        const char* name;
        Bytes answer;  // frame sent in reply to each 0xA2 (empty: silence)
        EReaderResult result;
        bool eot;
    };
    // Signature data is a 16-byte header, a big-endian length, that many bytes, 0x1C and an
    // optional 32-byte trailer.
    const Bytes header = T("SIGNATURE-HEADER");
    // Length 0 and the separator, with no trailer.
    const Bytes empty = CPtyPeer::Frame(0xB2, Cat({header, {0x00, 0x00}, {0x1C}}));
    // Three data bytes starting with 0x03, so a data byte equal to ETX is not taken as an end.
    const Bytes withTrailer = CPtyPeer::Frame(0xB2, Cat({header, {0x00, 0x03}, {0x03, 0x02, 0x01}, {0x1C}, Fill(32, 0x03)}));
    // The length says 0x40 = 64, but only 2 bytes follow.
    const Bytes shortOne = CPtyPeer::Frame(0xB2, Cat({header, {0x00, 0x40}, {1, 2}}));
    const SCase cases[] = {
        {"empty signature", empty, EReaderResult::Ok, true},
        {"trailer starting with 03", withTrailer, EReaderResult::Ok, true},
        {"ESC", CPtyPeer::Frame(0x1B), EReaderResult::Cancelled, false},
        {"foreign code", CPtyPeer::Frame(0x19, T("00")), EReaderResult::Bad, true},
        {"NAK three times", CPtyPeer::Frame(0x15), EReaderResult::Bad, true},
        {"shorter than it says", shortOne, EReaderResult::Bad, true},
        {"silence", {}, EReaderResult::Silence, true},
    };
    for (const SCase& c : cases) {
        // Each case gets its own peer on another port and its own link, so no frame from an
        // earlier case is read or recorded in a later one.
        auto peer = std::make_unique<CPtyPeer>(kPort + 1, [&c](const Bytes& frame) {
            std::vector<CPtyPeer::SReply> replies;
            if (CPtyPeer::Payload(frame) == Bytes{0xA2} && !c.answer.empty())
                replies.push_back({c.answer, 0});
            return replies;
        });
        CReaderLink link;
        ASSERT_EQ(link.Open(kPort + 1, 115200), EReaderResult::Ok);
        link.SetWaitCap(1000);  // room for a loaded machine; only the silent case waits it out
        Commands commands(link);
        Commands::SSignatureData out;
        EXPECT_EQ(commands.ReceiveSignature(out), c.result) << c.name;
        link.Close();
        // Every answer but ESC is followed by the closing EOT.
        const bool retried = std::string(c.name) == "NAK three times" || std::string(c.name) == "shorter than it says";
        // A retried case sends 0xA2 three times and then EOT, a single answer gives 0xA2 then EOT,
        // and ESC leaves only the request.
        const std::size_t expected = retried ? 4 : c.eot ? 2 : 1;  // three requests, then EOT
        peer->WaitForFrames(expected, 2000);
        const auto frames = peer->Received();
        EXPECT_EQ(frames.size(), expected) << c.name;
        ASSERT_FALSE(frames.empty()) << c.name;
        // The last recorded frame is EOT exactly when the case expects it.
        EXPECT_EQ(CPtyPeer::Payload(frames.back()) == Bytes{0x04}, c.eot) << c.name;
        if (std::string(c.name) == "empty signature") {
            EXPECT_EQ(out.length, 0u);
            EXPECT_FALSE(out.hasTrailer);
            EXPECT_EQ(Bytes(out.header, out.header + 16), header);
        } else if (std::string(c.name) == "trailer starting with 03") {
            EXPECT_EQ(out.length, 3u);
            EXPECT_EQ(out.data[0], 0x03);
            EXPECT_TRUE(out.hasTrailer);
            EXPECT_EQ(Bytes(out.trailer, out.trailer + 32), Fill(32, 0x03));
        }
    }
}

TEST_F(ReaderTransactionTest, PollReportsPenPointsCardDataAndProgress)
{
    Commands::SReaderEvent event;
    // A 0xB1 status frame is a pen point: kind '1' with x 40, y 22 and no card event.
    m_peer->Write(CReaderFrame::BuildStatus(0xB1, 40, 22));
    ASSERT_EQ(m_commands.PollReaderEvent(event), EReaderResult::Ok);
    EXPECT_EQ(event.kind, '1');
    EXPECT_EQ(event.x, 40);
    EXPECT_EQ(event.y, 22);
    EXPECT_EQ(event.cardEvent, '0');

    // The 0xB7 status with 239, 239 reports x as kPenLifted.
    m_peer->Write(CReaderFrame::BuildStatus(0xB7, 239, 239));
    ASSERT_EQ(m_commands.PollReaderEvent(event), EReaderResult::Ok);
    EXPECT_EQ(event.x, Commands::kPenLifted);

    // A status frame has no code byte: a y of 0x34 or 0x11 is a pen position like any other.
    for (const std::uint8_t y : {std::uint8_t{0x34}, std::uint8_t{0x11}}) {
        m_peer->Write(CReaderFrame::BuildStatus(0xB1, 0x30, y));
        ASSERT_EQ(m_commands.PollReaderEvent(event), EReaderResult::Ok) << int(y);
        EXPECT_EQ(event.kind, '1') << int(y);
        EXPECT_EQ(event.cardEvent, '0') << int(y);
        EXPECT_EQ(event.x, 0x30) << int(y);
        EXPECT_EQ(event.y, y);
    }

    // Card data with any of these results sets cardEvent to '1' and x to 0.
    for (const char* result : {"00", "05", "10"}) {
        m_peer->Write(CPtyPeer::Frame(0x11, IcCardData(result, 0, "00")));
        ASSERT_EQ(m_commands.PollReaderEvent(event), EReaderResult::Ok) << result;
        EXPECT_EQ(event.cardEvent, '1') << result;
        EXPECT_EQ(event.x, 0) << result;
    }

    m_peer->Write(CPtyPeer::Frame(0x34, T("01")));
    // Progress gives InProgress, and the next poll on an empty line gives Silence.
    EXPECT_EQ(m_commands.PollReaderEvent(event), EReaderResult::InProgress);
    EXPECT_EQ(m_commands.PollReaderEvent(event), EReaderResult::Silence);
    m_link.Close();
    EXPECT_EQ(m_commands.PollReaderEvent(event), EReaderResult::NotOpen);
}

// Random well-formed answers of every length to every receive: each ends in one of its
// result codes, and (under the sanitizers) nothing is read beyond the received frame.
TEST_F(ReaderTransactionTest, RandomAnswersEndInResultCodes)
{
    // A 50 ms cap keeps each of the 72 receives short.
    m_link.SetWaitCap(50);
    m_link.SetQuietMs(CReaderLink::kQuietMs);  // every answer is on the line before the call
    // A fixed seed makes every run the same.
    std::mt19937 random(4242);
    // The codes of the answers tested above, plus 0x99.
    const std::uint8_t codes[] = {0x11, 0x13, 0x31, 0x33, 0xB3, 0xB4, 0xD3, 0x34, 0x16, 0x1B, 0x04, 0x15, 0x99};
    const std::set<EReaderResult> allowed = {EReaderResult::InProgress, EReaderResult::Ok, EReaderResult::Cancelled,
                                             EReaderResult::Ended, EReaderResult::OpenFailed, EReaderResult::Silence,
                                             EReaderResult::Bad};
    for (int i = 0; i < 72; ++i) {
        const std::uint8_t code = codes[random() % std::size(codes)];
        Bytes data(random() % 700);
        for (auto& b : data)
            b = static_cast<std::uint8_t>(random() % 3 == 0 ? '0' + random() % 10 : random());
        // Half of the long 0x11 frames get an IC length of 0 to 39 at offsets 450 and 451, which
        // can point past the end of the frame.
        if (code == 0x11 && data.size() > 452 && random() % 2 == 0) {
            data[450] = 0x00;  // a plausible IC length, sometimes past the end
            data[451] = static_cast<std::uint8_t>(random() % 40);
        }
        m_peer->Write(CPtyPeer::Frame(code, data));
        EReaderResult result = EReaderResult::Ok;
        // i % 6 picks the receive in turn, so each one gets 12 of the 72 answers.
        switch (i % 6) {
        case 0: { Commands::SCardData out; result = m_commands.ReceiveCardData("01", '0', out); break; }
        case 1: { Commands::SCardData out; result = m_commands.ReceiveCardData("03", '0', out); break; }
        case 2: { Commands::SEntryAnswer out; result = m_commands.ReceivePinEntry(out);
                  if (result == EReaderResult::Ok) { EXPECT_LE(out.count, Commands::kEntryCapacity); } break; }
        case 3: { Commands::SCardPinAnswer out; result = m_commands.ReceiveCardPinEntry(out); break; }
        case 4: { Commands::SAccountAnswer out; result = m_commands.ReceiveAccountSelection(out); break; }
        default: { Commands::SReaderEvent out; result = m_commands.PollReaderEvent(out); break; }
        }
        EXPECT_TRUE(allowed.count(result)) << "code " << int(code) << " length " << data.size() << " result "
                                           << static_cast<int>(result);
        // Whatever a receive left on the line is dropped before the next answer.
        m_link.DiscardInput();
    }
}

}  // namespace
