// The firmware block frame on the wire and what each answer of the reader makes of it.
#include "engine/reader/ReaderFirmwareCommands.h"

#include "support/ScriptedReader.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = CPtyPeer::Bytes;
constexpr int kPort = 5;
// Code byte that opens each firmware block payload; the scripted reader built in Answer is keyed
// on it and replies to such frames with the given bytes.
constexpr std::uint8_t kBlockCode = 0x56;

class ReaderFirmwareCommandsTest : public ::testing::Test {
protected:
    // Replaces the reader with one that gives `answer` to each block frame, then reopens the link.
    // The link is closed first because Open on an open link returns AlreadyOpen. It can be opened
    // again only once the new reader exists, since the old one took its port link with it.
    void Answer(Bytes answer)
    {
        m_link.Close();
        m_reader.reset();  // the old reader takes its port link with it
        m_reader = std::make_unique<CScriptedReader>(kPort, CScriptedReader::Answers{{kBlockCode, std::move(answer)}});
        ASSERT_EQ(m_link.Open(kPort, 115200), EReaderResult::Ok);
        m_link.SetWaitCap(500);  // the 10 s wait for an answer that never comes
    }
    // Each send writes into m_answer, so a test reads the reader's block answer from there after
    // the call.
    EReaderResult Send(std::string_view id, std::uint32_t length, std::uint32_t count, const Bytes& block)
    {
        return m_commands.SendFirmwareBlock(id, length, count, block, m_answer);
    }

    CTempPrefix m_prefix;
    std::unique_ptr<CScriptedReader> m_reader;
    CReaderLink m_link;
    // m_link is declared above, so it is constructed before the commands that take it and
    // destroyed after them.
    CReaderFirmwareCommands m_commands{m_link};
    CReaderFirmwareCommands::SBlockAnswer m_answer{};
};

TEST_F(ReaderFirmwareCommandsTest, BlockFrameSpelledOut)
{
    Answer(CPtyPeer::Frame(CReaderFrame::Ack));
    ASSERT_EQ(Send("0100", 1000, 300, {0x00, 0xAB, 0xFF}), EReaderResult::Ok);
    // Ok means the ACK came back; the bounded wait makes sure the request frame is recorded before
    // it is read.
    ASSERT_TRUE(m_reader->Peer().WaitForFrames(1));
    // 0x56, identifier, "1000" and "300" each zero-filled to 10, the block; L + 25 bytes.
    const Bytes expected = {0x56, '0', '1', '0', '0',
                            '1', '0', '0', '0', 0, 0, 0, 0, 0, 0,
                            '3', '0', '0', 0, 0, 0, 0, 0, 0, 0,
                            0x00, 0xAB, 0xFF};
    // Digits come first and zero bytes follow, so 300 is '3','0','0' and seven zeros, not a
    // right-aligned "0000000300".
    EXPECT_EQ(CPtyPeer::Payload(m_reader->Peer().Received().at(0)), expected);
}

TEST_F(ReaderFirmwareCommandsTest, ShortIdentifierIsZeroFilled)
{
    Answer(CPtyPeer::Frame(CReaderFrame::Ack));
    // 9999999 fills seven of the ten digit places; a 4066-byte block makes a 4066 + 25 = 4091-byte
    // payload.
    ASSERT_EQ(Send("7", 9999999, 9999999, Bytes(4066, 0x5A)), EReaderResult::Ok);
    ASSERT_TRUE(m_reader->Peer().WaitForFrames(1));
    const Bytes payload = CPtyPeer::Payload(m_reader->Peer().Received().at(0));
    ASSERT_EQ(payload.size(), 4066u + 25);
    // The identifier field is four bytes, and "7" becomes '7' followed by three zero bytes.
    EXPECT_EQ(Bytes(payload.begin() + 1, payload.begin() + 5), (Bytes{'7', 0, 0, 0}));
    EXPECT_EQ(std::string(payload.begin() + 5, payload.begin() + 12), "9999999");
    // Offset 12 is the first byte after the seven length digits at offsets 5 to 11, and it holds
    // zero.
    EXPECT_EQ(payload[12], 0);
}

TEST_F(ReaderFirmwareCommandsTest, AnswersAndTheirResults)
{
    // In this table ESC gives Cancelled, and NAK or a broken frame gives Bad. An unrelated code or
    // EOT still ends the send as Ok, and silence is reported after the 500 ms cap set in Answer.
    const struct {
        const char* name;
        Bytes answer;
        EReaderResult result;
    } cases[] = {
        {"ACK", CPtyPeer::Frame(CReaderFrame::Ack), EReaderResult::Ok},
        {"a foreign frame", CPtyPeer::Frame(0x19, CPtyPeer::Text("01")), EReaderResult::Ok},
        {"EOT", CPtyPeer::Frame(CReaderFrame::Eot), EReaderResult::Ok},
        {"ESC", CPtyPeer::Frame(CReaderFrame::Esc), EReaderResult::Cancelled},
        {"NAK", CPtyPeer::Frame(CReaderFrame::Nak), EReaderResult::Bad},
        {"bad check byte", {0x02, 0x00, 0x02, 0x06, 0x03, 0x00}, EReaderResult::Bad},
        {"silence", {}, EReaderResult::Silence},
    };
    // Each case gets a fresh reader, so no answer of one case reaches the next. The bad check byte
    // case is the ACK frame 02 00 02 06 03 with 00 in place of its check byte 07.
    for (const auto& c : cases) {
        Answer(c.answer);
        EXPECT_EQ(Send("0100", 10, 10, Bytes(10, 1)), c.result) << c.name;
        EXPECT_EQ(m_link.LastResult(), c.result) << c.name;
    }
}

TEST_F(ReaderFirmwareCommandsTest, BlockAnswerIsHandedBack)
{
    Answer(CPtyPeer::Frame(0x57, CPtyPeer::Text("01BLOCK REFUSED       ")));
    ASSERT_EQ(Send("0100", 10, 10, Bytes(10, 1)), EReaderResult::Ok);
    // A 0x57 answer splits into a 2-byte result and a 20-byte message.
    EXPECT_EQ(std::string(m_answer.result, 2), "01");
    EXPECT_EQ(std::string(m_answer.message, 20), "BLOCK REFUSED       ");

    // A short answer is taken as far as it goes, zeros after it.
    Answer(CPtyPeer::Frame(0x57, CPtyPeer::Text("00OK")));
    ASSERT_EQ(Send("0100", 10, 10, Bytes(10, 1)), EReaderResult::Ok);
    // The previous message had 'O' at index 2, so the zero there now shows the answer is cleared
    // before each copy.
    EXPECT_EQ(std::string(m_answer.message, 3), std::string("OK\0", 3));
}

TEST_F(ReaderFirmwareCommandsTest, WhatCannotBeFramedIsNotSent)
{
    Answer(CPtyPeer::Frame(CReaderFrame::Ack));
    // kNumberLimit itself is refused for either number, as are a block one byte over
    // kMaxBlockLength and an empty block.
    const std::uint32_t tooLong = CReaderFirmwareCommands::kNumberLimit;
    EXPECT_EQ(Send("0100", tooLong, 300, Bytes(300, 1)), EReaderResult::Bad);  // eight digits
    EXPECT_EQ(Send("0100", 1000, tooLong, Bytes(300, 1)), EReaderResult::Bad);
    EXPECT_EQ(Send("0100", 1000, 300, Bytes(CReaderFirmwareCommands::kMaxBlockLength + 1, 1)), EReaderResult::Bad);
    EXPECT_EQ(Send("0100", 1000, 300, {}), EReaderResult::Bad);
    // No frame arrives within 300 ms, so none of the refused sends put anything on the line.
    EXPECT_FALSE(m_reader->Peer().WaitForFrames(1, 300));
    m_link.Close();
    // Arguments that would frame fine give NotOpen once the link is closed.
    EXPECT_EQ(Send("0100", 10, 10, Bytes(10, 1)), EReaderResult::NotOpen);
}

}  // namespace
