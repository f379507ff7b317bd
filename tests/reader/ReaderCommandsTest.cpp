/*
 * Drives CReaderCommands against a scripted reader: each test maps request codes to answer frames,
 * calls a command, then checks both the parsed reply and the exact request payload the reader
 * received. The fixture holds a temporary prefix, the scripted reader on port 4, the reader link
 * and the commands object bound to that link. Answer must run first in each test, because it
 * creates the reader and opens the link. Request layouts are checked by offset and width, so any
 * change to a field width shows up here.
 */
#include "engine/reader/ReaderCommands.h"

#include "support/ScriptedReader.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <cctype>
#include <ctime>

namespace {

using Bytes = CPtyPeer::Bytes;
// The scripted reader and the link are both opened on this port, so they meet each other.
constexpr int kPort = 4;

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// The local time written independently of the code under test.
std::string LocalStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    char text[32];
    // Fourteen digits, year to second; tm_year counts from 1900 and tm_mon from 0, hence the
    // corrections.
    std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return text;
}

class ReaderCommandsTest : public ::testing::Test {
protected:
    // The reader answers each request code with the frame mapped to it (nothing if absent).
    void Answer(CScriptedReader::Answers answers)
    {
        // The reader is created before the link opens the same port; the wait cap and quiet time
        // bound how long a receive waits on a silent reader.
        m_reader = std::make_unique<CScriptedReader>(kPort, std::move(answers));
        ASSERT_EQ(m_link.Open(kPort, 115200), EReaderResult::Ok);
        m_link.SetWaitCap(1000);
        m_link.SetQuietMs(300);
    }
    CPtyPeer& Peer() { return m_reader->Peer(); }
    // Waits for one frame, expects exactly one, and returns its payload; an empty result is
    // returned only after the expectation has already failed.
    Bytes OnlyRequest()
    {
        Peer().WaitForFrames(1);
        auto frames = Peer().Received();
        EXPECT_EQ(frames.size(), 1u);
        return frames.empty() ? Bytes{} : CPtyPeer::Payload(frames[0]);
    }

    CTempPrefix m_prefix;
    std::unique_ptr<CScriptedReader> m_reader;
    CReaderLink m_link;
    // Declared after m_link, so the link exists when the commands object is bound to it; m_prefix
    // comes first and outlives the rest.
    CReaderCommands m_commands{m_link};
};

TEST_F(ReaderCommandsTest, ResetAcceptAndEject)
{
    Answer({{0xA0, CPtyPeer::Frame(CReaderFrame::Ack)}, {0x22, CPtyPeer::Frame(CReaderFrame::Ack)},
            {0x24, CPtyPeer::Frame(0x19, CPtyPeer::Text("00"))}});
    EXPECT_EQ(m_commands.ResetReader(), EReaderResult::Ok);
    // Only the reset frame is compared byte for byte; the later requests are compared with frames
    // built from their bare codes.
    EXPECT_EQ(Peer().Received().at(0), (Bytes{0x02, 0x00, 0x04, 0xA0, 0x39, 0x39, 0x03, 0xA7}));
    EXPECT_EQ(m_commands.AcceptCard(), EReaderResult::Ok);
    // Eject answered by a foreign code: 8 without a retry.
    EXPECT_EQ(m_commands.EjectCard(), EReaderResult::Bad);
    // All three requests must have arrived before they are read back together.
    Peer().WaitForFrames(3);
    const auto frames = Peer().Received();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1], CPtyPeer::Frame(0x22));
    EXPECT_EQ(frames[2], CPtyPeer::Frame(0x24));
}

TEST_F(ReaderCommandsTest, CardStateReplies)
{
    Answer({{0x26, CPtyPeer::Frame(0x19, CPtyPeer::Text("01"))}});
    // state starts as "xx" so the test can tell whether a reply was written into it.
    char state[2] = {'x', 'x'};
    ASSERT_EQ(m_commands.QueryCardState(), EReaderResult::Ok);
    ASSERT_EQ(m_commands.ReceiveCardState(state), EReaderResult::Ok);
    EXPECT_EQ(std::string(state, 2), "01");
    EXPECT_EQ(OnlyRequest(), (Bytes{0x26}));

    // An end of transmission gives Ended, while a foreign code, a one-character payload or no
    // answer at all give Bad.
    struct SCase { const char* name; Bytes answer; EReaderResult result; } cases[] = {
        {"EOT", CPtyPeer::Frame(CReaderFrame::Eot), EReaderResult::Ended},
        {"wrong code", CPtyPeer::Frame(0x59, CPtyPeer::Text("01")), EReaderResult::Bad},
        {"too short", CPtyPeer::Frame(0x19, CPtyPeer::Text("0")), EReaderResult::Bad},
        {"silence", {}, EReaderResult::Bad},
    };
    // Every failing case must leave state untouched, so a caller never sees half a reply.
    for (const SCase& c : cases) {
        m_reader->SetAnswer(0x26, c.answer);
        std::memcpy(state, "xx", 2);
        // The query's own result is not checked; only the receive decides the outcome of each
        // case.
        m_commands.QueryCardState();
        EXPECT_EQ(m_commands.ReceiveCardState(state), c.result) << c.name;
        EXPECT_EQ(std::string(state, 2), "xx") << c.name;
    }
}

TEST_F(ReaderCommandsTest, ReaderInfoCarriesTheLocalTimeAndSplitsTheReply)
{
    // Reply fields in order: 32 characters of identification, 10 of version, then 5 and 2, matched
    // against the struct fields of those widths.
    const std::string reply = Repeat('I', 32) + "V001V002AB" + "12345" + "XY";
    Answer({{0x58, CPtyPeer::Frame(0x59, CPtyPeer::Text(reply))}});
    // Stamps taken before and after bracket the one the command sends, so the check still holds
    // when a second boundary falls in between.
    const std::string before = LocalStamp();
    ASSERT_EQ(m_commands.RequestReaderInfo(), EReaderResult::Ok);
    const std::string after = LocalStamp();
    CReaderCommands::SReaderInfo info{};
    ASSERT_EQ(m_commands.ReceiveReaderInfo(info), EReaderResult::Ok);
    EXPECT_EQ(std::string(info.identification, 32), Repeat('I', 32));
    EXPECT_EQ(std::string(info.version, 10), "V001V002AB");
    EXPECT_EQ(std::string(info.info2, 5), "12345");
    EXPECT_EQ(std::string(info.info3, 2), "XY");

    const Bytes request = OnlyRequest();
    // One code byte plus the 14-digit stamp makes 15 bytes.
    ASSERT_EQ(request.size(), 15u);
    EXPECT_EQ(request[0], 0x58);
    const std::string stamp(request.begin() + 1, request.end());
    // Fourteen zero-padded digits of the local time at the request (24-hour clock).
    EXPECT_TRUE(std::all_of(stamp.begin(), stamp.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        << stamp;
    // Strings of fixed-width digits compare as text in the same order as the times they stand for.
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);

    // A literal time goes out unchanged.
    m_commands.RequestReaderInfo("20261212093005");
    Peer().WaitForFrames(2);
    EXPECT_EQ(CPtyPeer::Payload(Peer().Received().at(1)), CPtyPeer::Text("\x58" "20261212093005"));
}

TEST_F(ReaderCommandsTest, KeyRenewalDataAndAnswer)
{
    // Reply: 32 identification characters, a 128-byte block holding 0, 2, ..., 254, then a
    // two-character code; block[127] is 127 * 2 = 254.
    Bytes reply = CPtyPeer::Text(Repeat('K', 32));
    for (int i = 0; i < 128; ++i)
        reply.push_back(static_cast<std::uint8_t>(i * 2));
    reply.push_back('0');
    reply.push_back('7');
    Answer({{0x30, CPtyPeer::Frame(0x41, reply)}});
    ASSERT_EQ(m_commands.RequestKeyRenewalData(), EReaderResult::Ok);
    CReaderCommands::SKeyRenewalData data{};
    ASSERT_EQ(m_commands.ReceiveKeyRenewalData(data), EReaderResult::Ok);
    EXPECT_EQ(std::string(data.identification, 32), Repeat('K', 32));
    EXPECT_EQ(data.block[127], 254);
    EXPECT_EQ(std::string(data.code, 2), "07");

    // 0x40: 14-byte identification, then 48 bytes from 96 hexadecimal characters.
    std::string hex;
    // Alternating 0F and a5 decode to 0x0F, 0xA5, ..., so both letter cases are accepted; 48 pairs
    // give 48 bytes and a payload of 1 + 14 + 48 = 63.
    for (int i = 0; i < 48; ++i)
        hex += i % 2 ? "a5" : "0F";
    ASSERT_EQ(m_commands.SendKeyRenewalAnswer("20261212093005", hex), EReaderResult::Ok);
    Peer().WaitForFrames(2);
    const Bytes request = CPtyPeer::Payload(Peer().Received().at(1));
    ASSERT_EQ(request.size(), 63u);
    EXPECT_EQ(request[0], 0x40);
    EXPECT_EQ(std::string(request.begin() + 1, request.begin() + 15), "20261212093005");
    EXPECT_EQ(request[15], 0x0F);
    EXPECT_EQ(request[16], 0xA5);
    EXPECT_EQ(request[62], 0xA5);

    // A short identification and a short key are space-filled.
    m_commands.SendKeyRenewalAnswer("2026", "FF");
    Peer().WaitForFrames(3);
    const Bytes shortRequest = CPtyPeer::Payload(Peer().Received().at(2));
    EXPECT_EQ(std::string(shortRequest.begin() + 1, shortRequest.begin() + 15), "2026          ");
    EXPECT_EQ(shortRequest[15], 0xFF);
    // "FF" fills only the first key byte; the remaining 47 are spaces, as byte 16 shows.
    EXPECT_EQ(shortRequest[16], ' ');
}

TEST_F(ReaderCommandsTest, UpdateAuthorisationLayouts)
{
    // Update data: 32 identification characters, fields of 10 and 4 characters, a 128-byte block
    // of 0xC3, then a 10-character tail.
    Bytes updateData = CPtyPeer::Text(Repeat('D', 32) + "1111222233" + "4444");
    updateData.insert(updateData.end(), 128, 0xC3);
    const std::string tail = "5555666677";
    updateData.insert(updateData.end(), tail.begin(), tail.end());
    // Update answer: a 2-character code, a 20-character message, 32 bytes of 0x11, a 10-character
    // version and 128 bytes of 0x22.
    Bytes updateAnswer = CPtyPeer::Text("00" + Repeat('M', 20));
    updateAnswer.insert(updateAnswer.end(), 32, 0x11);
    const std::string version = "8888999900";
    updateAnswer.insert(updateAnswer.end(), version.begin(), version.end());
    updateAnswer.insert(updateAnswer.end(), 128, 0x22);
    Answer({{0x52, CPtyPeer::Frame(0x53, updateData)}, {0x54, CPtyPeer::Frame(0x55, updateAnswer)}});

    ASSERT_EQ(m_commands.RequestUpdateData("0102"), EReaderResult::Ok);
    CReaderCommands::SUpdateData data{};
    ASSERT_EQ(m_commands.ReceiveUpdateData(data), EReaderResult::Ok);
    EXPECT_EQ(std::string(data.value, 4), "4444");
    EXPECT_EQ(data.block[0], 0xC3);
    EXPECT_EQ(std::string(data.tail, 10), tail);

    const std::string cert = Repeat('C', 32);
    const std::string hex96 = Repeat('1', 96), hex64 = Repeat('2', 64), hex32 = Repeat('3', 32);
    // The three hex fields of 96, 64 and 32 digits decode to 48, 32 and 16 bytes of 0x11, 0x22 and
    // 0x33.
    CReaderCommands::SUpdateAnswerRequest request{"20261212093005", cert, "ABCDEFGHIJ", "0000", hex96, hex64, hex32};
    ASSERT_EQ(m_commands.SendUpdateAnswer(request), EReaderResult::Ok);
    CReaderCommands::SUpdateAnswer answer{};
    ASSERT_EQ(m_commands.ReceiveUpdateAnswer(answer), EReaderResult::Ok);
    EXPECT_EQ(std::string(answer.message, 20), Repeat('M', 20));
    EXPECT_EQ(std::string(answer.version, 10), version);
    EXPECT_EQ(answer.block[127], 0x22);

    Peer().WaitForFrames(2);
    const auto frames = Peer().Received();
    EXPECT_EQ(CPtyPeer::Payload(frames.at(0)), CPtyPeer::Text("\x52" "0102"));
    const Bytes sent = CPtyPeer::Payload(frames.at(1));
    // 1 + 14 + 32 + 10 + 4 + 80 + 48 + 482 + 32 + 32 + 16 + 16 = 767: code, time, certificate, two
    // text fields, 80 spaces, then each decoded hex field followed by its padding.
    ASSERT_EQ(sent.size(), 767u);
    auto text = [&](std::size_t offset, std::size_t width) { return std::string(sent.begin() + offset, sent.begin() + offset + width); };
    EXPECT_EQ(sent[0], 0x54);
    EXPECT_EQ(text(1, 14), "20261212093005");
    EXPECT_EQ(text(15, 32), cert);
    EXPECT_EQ(text(47, 10), "ABCDEFGHIJ");
    EXPECT_EQ(text(57, 4), "0000");
    // The padding differs by field: spaces after the first decoded field, zero bytes after the
    // second and third.
    EXPECT_EQ(text(61, 80), Repeat(' ', 80));
    EXPECT_EQ(text(141, 48), std::string(48, '\x11'));
    EXPECT_EQ(text(189, 482), Repeat(' ', 482));
    EXPECT_EQ(text(671, 32), std::string(32, '\x22'));
    EXPECT_EQ(text(703, 32), std::string(32, '\0'));
    EXPECT_EQ(text(735, 16), std::string(16, '\x33'));
    EXPECT_EQ(text(751, 16), std::string(16, '\0'));
}

TEST_F(ReaderCommandsTest, ApprovalAnswerDecodesAtMost298Bytes)
{
    Bytes result{'1'};
    result.insert(result.end(), 20, 'R');
    Answer({{0x20, CPtyPeer::Frame(0x21, result)}});
    // 600 hexadecimal characters: only the first 596 count.
    std::string issuer = Repeat('A', 4) + Repeat('b', 592) + "FFFF";
    // Of 600 digits only 596 are decoded into 298 bytes: AAAA gives two 0xAA, the 592 b digits
    // give 296 0xBB, and the final FFFF is never sent.
    ASSERT_EQ(m_commands.SendApprovalAnswer("20261212093005", issuer, "00"), EReaderResult::Ok);
    CReaderCommands::SApprovalResult approval{};
    ASSERT_EQ(m_commands.ReceiveApprovalResult(approval), EReaderResult::Ok);
    EXPECT_EQ(approval.decision, '1');
    EXPECT_EQ(approval.block[19], 'R');

    const Bytes sent = OnlyRequest();
    // 1 code + 14 time + 298 issuer + 2 result code = 315, so the issuer bytes sit at offsets 15
    // to 312.
    ASSERT_EQ(sent.size(), 315u);
    EXPECT_EQ(sent[15], 0xAA);
    EXPECT_EQ(sent[17], 0xBB);
    EXPECT_EQ(sent[312], 0xBB);
    EXPECT_EQ(std::string(sent.begin() + 313, sent.end()), "00");

    // Short issuer data: zero bytes after its end; an odd digit is dropped.
    m_commands.SendApprovalAnswer("20261212093005", "12345", "01");
    Peer().WaitForFrames(2);
    const Bytes shortSent = CPtyPeer::Payload(Peer().Received().at(1));
    // "12345" gives 0x12 and 0x34; the odd 5 is dropped and the rest of the 298 bytes are zero.
    EXPECT_EQ(shortSent[15], 0x12);
    EXPECT_EQ(shortSent[16], 0x34);
    EXPECT_EQ(shortSent[17], 0x00);
    EXPECT_EQ(shortSent[312], 0x00);
}

TEST(ReaderCommandsHex, EncodeAndDecode)
{
    const std::uint8_t bytes[] = {0x00, 0x9F, 0xA0, 0xFF};
    char text[8];
    // Two upper-case characters per byte, so 4 bytes fill all 8 characters of text.
    CReaderCommands::HexEncode(bytes, 4, text);
    EXPECT_EQ(std::string(text, 8), "009FA0FF");
    std::uint8_t out[4] = {};
    // Same rules as the platform decoder: only whole pairs count, and the trailing 1 is dropped.
    EXPECT_EQ(CReaderCommands::HexDecode("9fa0zZ1", out, 4), 3u);
    EXPECT_EQ(out[0], 0x9F);
    EXPECT_EQ(out[1], 0xA0);
    EXPECT_EQ(out[2], 0x00); // other characters count as 0
    EXPECT_EQ(CReaderCommands::HexDecode("1122334455", out, 2), 2u); // bounded by the output
}

} // namespace
