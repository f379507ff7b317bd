/*
 * These tests drive CReaderOps against a scripted reader on a pseudo-terminal that answers each
 * request code with a fixed frame or with silence. Each test builds the reader's answers, runs one
 * or more operations, then checks the parsed fields, the codes and raw bytes the reader received,
 * and the result code. The fixture keeps one CReaderOps across the operations of a test, and
 * Reader must be called before Peer, which dereferences the scripted reader. After each operation
 * the port must be closed and its lock free again.
 */
#include "engine/flows/ReaderOps.h"

#include "config/ConfigStore.h"
#include "support/ScriptedReader.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Bytes = CPtyPeer::Bytes;
constexpr int kPort = 5;

// Bare control frames and framed text, as the reader sends them.
Bytes Ack() { return CPtyPeer::Frame(CReaderFrame::Ack); }
Bytes Nak() { return CPtyPeer::Frame(CReaderFrame::Nak); }
Bytes Esc() { return CPtyPeer::Frame(CReaderFrame::Esc); }
Bytes Eot() { return CPtyPeer::Frame(CReaderFrame::Eot); }
Bytes Text(const std::string& s) { return CPtyPeer::Text(s); }

// A 0x59 reply: a 32-character name, the 10-character info1, then seven more characters.
Bytes ReaderInfoReply()
{
    return CPtyPeer::Frame(0x59, Text(std::string(32, 'N') + "V1V2V3V4AB" + "CDEFG" + "HI"));
}

// A 0x41 reply of 162 bytes: a 32-character id, 128 key bytes cycling 0xF0 to 0xFF, then the
// reader code "09".
Bytes KeyDataReply()
{
    Bytes data = Text("KEYID0123456789ABCDEFGHIJKLMNOPQ"); // 32
    for (int i = 0; i < 128; ++i)
        data.push_back(static_cast<std::uint8_t>(0xF0 + (i % 16)));
    data.push_back('0');
    data.push_back('9');
    return CPtyPeer::Frame(0x41, data);
}

class ReaderOpsTest : public ::testing::Test {
protected:
    // The reader answers each request code with the mapped frame (none: silence).
    void Reader(CScriptedReader::Answers answers)
    {
        // make_unique builds the new reader before the old one is destroyed, so callers that reuse
        // the port drop the old reader first.
        m_reader = std::make_unique<CScriptedReader>(kPort, std::move(answers));
    }
    CPtyPeer& Peer() { return m_reader->Peer(); }
    // The port must be free again after every operation.
    void ExpectPortReleased()
    {
        EXPECT_FALSE(m_ops.Link().IsOpen());
        // A non-blocking exclusive flock on a fresh descriptor succeeds only if no other open
        // descriptor still holds the lock, so this proves CReaderOps released it.
        const int fd = ::open(Peer().SlavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        ::close(fd);
    }
    void SetUp() override
    {
        // Short waits keep the silent-reader cases quick.
        m_ops.Link().SetWaitCap(1000);
        m_ops.Link().SetQuietMs(300);
    }

    CTempPrefix m_prefix;
    std::unique_ptr<CScriptedReader> m_reader;
    CReaderOps m_ops;
};

TEST_F(ReaderOpsTest, ReaderInformationFields)
{
    // The reset (0xA0) is acknowledged, then the information request 0x58 gets the 0x59 reply.
    Reader({{0xA0, Ack()}, {0x58, ReaderInfoReply()}});
    ASSERT_EQ(m_ops.ReaderInfo(kPort), EReaderOpsResult::Ok);
    const CReaderOps::SReaderInfo& info = m_ops.Info();
    EXPECT_STREQ(info.name, std::string(32, 'N').c_str());
    EXPECT_STREQ(info.info1, "V1V2V3V4AB");
    EXPECT_EQ(std::string(info.info2, 6), "CDEFGH"); // five bytes and the one after them
    EXPECT_STREQ(info.info3, "HI");
    EXPECT_EQ(Peer().Codes(), (std::vector<std::uint8_t>{0xA0, 0x58}));
    ExpectPortReleased();
}

// Each step's failure and the code it maps to; the port is released on every path.
TEST_F(ReaderOpsTest, ResultMapping)
{
    using Op = std::function<EReaderOpsResult(CReaderOps&)>;
    const Op readerInfo = [](CReaderOps& o) { return o.ReaderInfo(kPort); };
    const Op accept = [](CReaderOps& o) { return o.CardAccept(kPort); };
    const Op state = [](CReaderOps& o) { return o.CardState(kPort); };
    const Op eject = [](CReaderOps& o) { return o.CardEject(kPort); };
    const Op keyData = [](CReaderOps& o) { return o.KeyData(kPort); };
    const Op selfCheck = [](CReaderOps& o) { return o.SelfCheck(kPort); };
    const Op firmwareInfo = [](CReaderOps& o) { return o.FirmwareInfo(kPort, "0102"); };
    const Op secondGeneration = [](CReaderOps& o) { return o.SecondGeneration(kPort, "20261212093005", "9F26", "00"); };
    struct SCase {
        const char* name;
        Op op;
        std::map<std::uint8_t, Bytes> answers;
        EReaderOpsResult result;
    };
    // The table shows the rule: a missing or refused acknowledgement maps to ReaderFailed, while a
    // missing, EOT, short or wrong data reply maps to ReplyWrong; a card state of "00" still
    // counts as Ok.
    const SCase cases[] = {
        {"info: reset refused three times", readerInfo, {{0xA0, Nak()}}, EReaderOpsResult::ReaderFailed},
        {"info: reset cancelled", readerInfo, {{0xA0, Esc()}}, EReaderOpsResult::ReaderFailed},
        {"info: no reply", readerInfo, {{0xA0, Ack()}}, EReaderOpsResult::ReplyWrong},
        {"info: EOT", readerInfo, {{0xA0, Ack()}, {0x58, Eot()}}, EReaderOpsResult::ReplyWrong},
        {"info: reply too short", readerInfo, {{0xA0, Ack()}, {0x58, CPtyPeer::Frame(0x59, Text("N"))}}, EReaderOpsResult::ReplyWrong},
        {"accept", accept, {{0x22, Ack()}}, EReaderOpsResult::Ok},
        {"accept: ESC", accept, {{0x22, Esc()}}, EReaderOpsResult::ReaderFailed},
        {"accept: silence", accept, {}, EReaderOpsResult::ReaderFailed},
        {"state: card absent is still 0", state, {{0x26, CPtyPeer::Frame(0x19, Text("00"))}}, EReaderOpsResult::Ok},
        {"state: EOT", state, {{0x26, Eot()}}, EReaderOpsResult::ReplyWrong},
        {"eject", eject, {{0x24, Ack()}}, EReaderOpsResult::Ok},
        {"eject: foreign code", eject, {{0x24, CPtyPeer::Frame(0x19, Text("01"))}}, EReaderOpsResult::ReaderFailed},
        {"key data: no reply", keyData, {{0xA0, Ack()}}, EReaderOpsResult::ReplyWrong},
        {"self-check", selfCheck, {{0xA0, Ack()}, {0x50, CPtyPeer::Frame(0x51, Text("01" + std::string(20, 'E')))}}, EReaderOpsResult::Ok},
        {"self-check: reset silent", selfCheck, {}, EReaderOpsResult::ReaderFailed},
        {"firmware info: wrong reply", firmwareInfo, {{0xA0, Ack()}, {0x52, CPtyPeer::Frame(0x55)}}, EReaderOpsResult::ReplyWrong},
        {"second generation", secondGeneration, {{0x20, CPtyPeer::Frame(0x21, Text("1" + std::string(20, 'D')))}}, EReaderOpsResult::Ok},
        {"second generation: silence", secondGeneration, {}, EReaderOpsResult::ReplyWrong},
    };
    for (const SCase& c : cases) {
        Reader(c.answers);
        EXPECT_EQ(c.op(m_ops), c.result) << c.name;
        ExpectPortReleased();
        // Releases this case's reader before the next one opens the same port; after the last case
        // none is left.
        m_reader.reset();
    }
    // No port at all.
    for (const Op& op : {readerInfo, accept, state, eject, keyData, selfCheck, firmwareInfo, secondGeneration})
        EXPECT_EQ(op(m_ops), EReaderOpsResult::PortNotOpened);
    // 96 hex characters, that is 48 key bytes.
    EXPECT_EQ(m_ops.KeyApply(kPort, "20261212093005", std::string(96, '0')), EReaderOpsResult::PortNotOpened);
}

TEST_F(ReaderOpsTest, CardStateAndSelfCheckFields)
{
    // Card state is asked without a reset, while self-check resets first, so one script serves
    // both calls.
    Reader({{0x26, CPtyPeer::Frame(0x19, Text("03"))}, {0xA0, Ack()},
            {0x50, CPtyPeer::Frame(0x51, Text("00" + std::string("SELF CHECK PASSED   ")))}});
    ASSERT_EQ(m_ops.CardState(kPort), EReaderOpsResult::Ok);
    // The state text is the two reply characters followed by a terminator.
    EXPECT_EQ(std::string(m_ops.CardStateText(), 3), std::string("03\0", 3));
    ASSERT_EQ(m_ops.SelfCheck(kPort), EReaderOpsResult::Ok);
    EXPECT_STREQ(m_ops.SelfCheckFields().status, "00");
    EXPECT_STREQ(m_ops.SelfCheckFields().message, "SELF CHECK PASSED   ");
}

TEST_F(ReaderOpsTest, KeyDataStoresTheRenewalIdentifierAndKeyApplySends)
{
    Reader({{0xA0, Ack()}, {0x30, KeyDataReply()}});
    ASSERT_EQ(m_ops.KeyData(kPort), EReaderOpsResult::Ok);
    const CReaderOps::SKeyData& key = m_ops.KeyDataFields();
    EXPECT_STREQ(key.keyId, "KEYID0123456789ABCDEFGHIJKLMNOPQ");
    EXPECT_STREQ(key.readerCode, "09");
    ASSERT_EQ(std::strlen(key.keyHex), 256u);
    EXPECT_EQ(std::string(key.keyHex, 8), "F0F1F2F3");
    std::string tmlc;
    // KeyData also stores the key id's first 16 characters under TmlcNo.
    ASSERT_TRUE(CConfigStore::ReadValue(CConfigStore::kZezerKey, "TmlcNo", 1, &tmlc));
    EXPECT_EQ(tmlc.substr(0, 16), "KEYID0123456789A");

    std::string hex;
    // 48 repetitions of "3C" give 96 hex characters, that is 48 bytes of 0x3C.
    for (int i = 0; i < 48; ++i)
        hex += "3C";
    ASSERT_EQ(m_ops.KeyApply(kPort, "20261212093005", hex), EReaderOpsResult::Ok);
    // Frames 0 and 1 are the reset and the key-data request; frame 2 is the apply.
    ASSERT_TRUE(Peer().WaitForFrames(3));
    const Bytes apply = Peer().Received().at(2);
    // 3 leading bytes, code 0x40 at index 3, the 14-character date at 4 to 17, 48 key bytes at 18
    // to 65, then 2 more: 3 + 1 + 14 + 48 + 2 = 68.
    ASSERT_EQ(apply.size(), 63u + 5);
    EXPECT_EQ(apply[3], 0x40);
    EXPECT_EQ(std::string(apply.begin() + 4, apply.begin() + 18), "20261212093005");
    EXPECT_EQ(apply[18], 0x3C);
    EXPECT_EQ(apply[65], 0x3C);

    // key is a reference into the kept replies, so it shows the wipe.
    m_ops.WipeReplies();
    EXPECT_EQ(key.keyId[0], '\0');
    EXPECT_EQ(key.keyHex[0], '\0');
}

TEST_F(ReaderOpsTest, KeyDataWithoutReplyWritesNoIdentifier)
{
    // The reset is acknowledged but the key-data request goes unanswered.
    Reader({{0xA0, Ack()}});
    EXPECT_EQ(m_ops.KeyData(kPort), EReaderOpsResult::ReplyWrong);
    std::string tmlc;
    EXPECT_FALSE(CConfigStore::ReadValue(CConfigStore::kZezerKey, "TmlcNo", 1, &tmlc));
}

TEST_F(ReaderOpsTest, FirmwareInformationAndAuthorisation)
{
    // 32 'I', 10 characters, the value "4444", 128 bytes of 0xAB, then a 10-character tail.
    Bytes info = Text(std::string(32, 'I') + "1111222233" + "4444");
    info.insert(info.end(), 128, 0xAB);
    const std::string tail = "5555666677";
    info.insert(info.end(), tail.begin(), tail.end());
    // Status "00", 20 'M', 32 'F', 10 characters, then 128 raw bytes that come back as 256 hex
    // characters.
    Bytes auth = Text("00" + std::string(20, 'M') + std::string(32, 'F') + "8888999900");
    auth.insert(auth.end(), 128, 0x01);
    Reader({{0xA0, Ack()}, {0x52, CPtyPeer::Frame(0x53, info)}, {0x54, CPtyPeer::Frame(0x55, auth)}});

    ASSERT_EQ(m_ops.FirmwareInfo(kPort, "0102"), EReaderOpsResult::Ok);
    EXPECT_STREQ(m_ops.FirmwareInfoFields().value, "4444");
    EXPECT_STREQ(m_ops.FirmwareInfoFields().tail, "5555666677");
    EXPECT_EQ(std::string(m_ops.FirmwareInfoFields().readerDataHex, 4), "ABAB");

    const std::string cert(32, 'C'), hex96(96, '1'), hex64(64, '2'), hex32(32, '3');
    CReaderCommands::SUpdateAnswerRequest request{"20261212093005", cert, "ABCDEFGHIJ", "0000", hex96, hex64, hex32};
    ASSERT_EQ(m_ops.FirmwareAuthorise(kPort, request), EReaderOpsResult::Ok);
    EXPECT_STREQ(m_ops.FirmwareAuthFields().status, "00");
    EXPECT_STREQ(m_ops.FirmwareAuthFields().field32, std::string(32, 'F').c_str());
    EXPECT_STREQ(m_ops.FirmwareAuthFields().field10, "8888999900");
    EXPECT_EQ(std::strlen(m_ops.FirmwareAuthFields().readerDataHex), 256u);
    // Only the firmware-information call resets the reader; authorisation goes straight to 0x54.
    EXPECT_EQ(Peer().Codes(), (std::vector<std::uint8_t>{0xA0, 0x52, 0x54}));
}

TEST_F(ReaderOpsTest, SecondGenerationHandsBackTheCardDecision)
{
    Reader({{0x20, CPtyPeer::Frame(0x21, Text("0" + std::string(20, 'Z')))}});
    // 596 hex characters become 298 bytes on the wire.
    ASSERT_EQ(m_ops.SecondGeneration(kPort, "20261212093005", std::string(596, 'F'), "00"), EReaderOpsResult::Ok);
    EXPECT_STREQ(m_ops.SecondGenerationFields().decision, "0");
    EXPECT_STREQ(m_ops.SecondGenerationFields().cardData, std::string(20, 'Z').c_str());
    ASSERT_TRUE(Peer().WaitForFrames(1));
    const Bytes sent = Peer().Received().at(0);
    // Payload 315 = code 1 + date 14 + card data 298 + "00" 2; the card data runs from 3 + 15 to 3
    // + 312.
    ASSERT_EQ(sent.size(), 315u + 5);
    EXPECT_EQ(sent[3 + 15], 0xFF);
    EXPECT_EQ(sent[3 + 312], 0xFF);
    EXPECT_EQ(std::string(sent.begin() + 3 + 313, sent.begin() + 3 + 315), "00");
}

} // namespace
