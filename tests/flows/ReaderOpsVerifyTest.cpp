// Key renewal between a scripted reader (pseudo-terminal) and the hostsim program.
#include "config/ConfigStore.h"
#include "engine/flows/ReaderOps.h"
#include "engine/host/HostTrade.h"
#include "platform/Cp949.h"
#include "support/PtyPeer.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"
#include "tests/tools/HostsimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

using Bytes = CPtyPeer::Bytes;
constexpr int kPort = 6;
const std::string kKeyId = "READERKEYID000000000000000000001"; // 32 characters

// The id is padded to 32 bytes with zeros, so an empty id gives 32 zero bytes; then bytes 0 to 127
// and the reader code "01".
Bytes KeyDataReply(const std::string& id)
{
    Bytes data(id.begin(), id.end());
    data.resize(32, 0);
    for (int i = 0; i < 128; ++i)
        data.push_back(static_cast<std::uint8_t>(i));
    data.push_back('0');
    data.push_back('1');
    return CPtyPeer::Frame(0x41, data);
}

struct SRig {
    explicit SRig(const std::string& scenario = "", const std::string& keyId = kKeyId)
        : host(scenario)
    {
        // The peer acknowledges a reset, answers 0x30 with key data unless the id is "silent", and
        // stays silent on everything else, the key apply included.
        peer = std::make_unique<CPtyPeer>(kPort, [keyId](const Bytes& frame) -> std::vector<CPtyPeer::SReply> {
            // A frame shorter than 4 bytes has no code byte at index 3.
            if (frame.size() < 4)
                return {};
            if (frame[3] == 0xA0)
                return {{CPtyPeer::Frame(CReaderFrame::Ack)}};
            if (frame[3] == 0x30 && keyId != "silent")
                return {{KeyDataReply(keyId)}};
            return {};
        });
        ops.Link().SetWaitCap(1000);
        ops.Link().SetQuietMs(300);
        trade.Link().SetResponseWaitMs(3000); // room for a loaded machine; the silent host costs this once
        // Filling with '#' makes RecordUntouched exact.
        std::memset(result, '#', sizeof(result));
    }
    EReaderOpsResult Run()
    {
        return ops.VerifyRequest(result, kPort, trade, "127.0.0.1", host.Port(), "3148995292", "RIVARUVERO          ");
    }
    bool RecordUntouched() const { return std::string(result, sizeof(result)) == std::string(sizeof(result), '#'); }

    CTempPrefix prefix;
    CRecordingPresenter presenter;
    CHostsimProcess host;
    std::unique_ptr<CPtyPeer> peer;
    // Declared after presenter, so it is built with an already constructed presenter.
    CHostTrade trade{presenter};
    CReaderOps ops;
    // 61 header bytes, the answer code at 61 and a 32-byte message at 65: 61 + 4 + 32 = 97.
    char result[97];
};

TEST(ReaderOpsVerify, RenewsTheKeyAndWritesTheRecord)
{
    SRig rig;
    ASSERT_GT(rig.host.Port(), 0);
    ASSERT_EQ(rig.Run(), EReaderOpsResult::Ok);

    // The host got the reader's identification and key block as hexadecimal text.
    const auto requests = rig.host.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(4, 2), "F9");
    EXPECT_EQ(requests[0].substr(65, 32), kKeyId);
    // Key byte n appears as hex at 97 + 2n, so offset 97 + 248 is byte 124, 0x7C.
    EXPECT_EQ(requests[0].substr(97, 8), "00010203");
    EXPECT_EQ(requests[0].substr(97 + 248, 8), "7C7D7E7F");

    // The reader got the host's date and its 48 key bytes ("AA.." from the stand-in host).
    ASSERT_TRUE(rig.peer->WaitForFrames(3));
    EXPECT_EQ(rig.peer->Codes(), (std::vector<std::uint8_t>{0xA0, 0x30, 0x40}));
    const Bytes apply = rig.peer->Received().at(2);
    ASSERT_EQ(apply.size(), 68u);
    const std::string record(rig.result, sizeof(rig.result));
    // The reader gets the same 14-character date the record holds at 17.
    EXPECT_EQ(std::string(apply.begin() + 4, apply.begin() + 18), record.substr(17, 14)); // TrdDate
    EXPECT_EQ(apply[18], 0xAA);
    EXPECT_EQ(apply[65], 0xAA);

    // Header fields and the message.
    EXPECT_EQ(record.substr(4, 2), "F9");
    EXPECT_EQ(record.substr(61, 4), "0000");
    // 17 UTF-8 bytes: 키 (3), a space, two syllables (6), a space, two more (6).
    EXPECT_EQ(CCp949::ToUtf8(record.substr(65, 32)).substr(0, 17), "키 갱신 완료");

    std::string tmlc;
    ASSERT_TRUE(CConfigStore::ReadValue(CConfigStore::kZezerKey, "TmlcNo", 1, &tmlc));
    // Only the id's first 16 characters are kept.
    EXPECT_EQ(tmlc.substr(0, 16), kKeyId.substr(0, 16));
    // The kept key fields are gone.
    EXPECT_EQ(rig.ops.KeyDataFields().keyHex[0], '\0');
}

TEST(ReaderOpsVerify, FailuresAndTheirResults)
{
    struct SCase {
        const char* name;
        const char* scenario;
        std::string keyId;
        EReaderOpsResult result;
        std::size_t hostRequests;
        bool tmlcWritten;
        bool keyApplied;
    };
    // TmlcNo is written as soon as key data arrives, before the host is asked, so host failures
    // leave it behind; an empty id still writes it yet sends nothing to the host.
    const SCase cases[] = {
        {"reader silent on key data", "", "silent", EReaderOpsResult::ReplyWrong, 0, false, false},
        {"host closes", R"({"default": {"fault": "close-before-response"}})", kKeyId, EReaderOpsResult::HostFailed, 1, true, false},
        {"host end mark missing", R"({"default": {"fault": "no-end-mark"}})", kKeyId, EReaderOpsResult::HostTimedOut, 1, true, false},
        {"empty identification", "", std::string(), EReaderOpsResult::NotSent, 0, true, false},
    };
    for (const SCase& c : cases) {
        SRig rig(c.scenario, c.keyId);
        EXPECT_EQ(rig.Run(), c.result) << c.name;
        // No failure writes any byte of the record.
        EXPECT_TRUE(rig.RecordUntouched()) << c.name;
        EXPECT_EQ(rig.host.Requests().size(), c.hostRequests) << c.name;
        std::string tmlc;
        EXPECT_EQ(CConfigStore::ReadValue(CConfigStore::kZezerKey, "TmlcNo", 1, &tmlc), c.tmlcWritten) << c.name;
        const auto codes = rig.peer->Codes();
        // The key was applied only if a 0x40 frame reached the reader.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x40) > 0, c.keyApplied) << c.name;
        // The kept key fields are wiped on the failing paths too.
        EXPECT_EQ(rig.ops.KeyDataFields().keyId[0], '\0') << c.name;
    }
}

TEST(ReaderOpsVerify, RefusedRenewalStillReturnsTheHostsAnswer)
{
    SRig rig(R"({"default": {"answer": "8001"}})");
    // A refusal from the host still counts as Ok, and the host's answer code is written into the
    // record at 61.
    ASSERT_EQ(rig.Run(), EReaderOpsResult::Ok);
    EXPECT_EQ(std::string(rig.result + 61, 4), "8001");
}

} // namespace
