// The firmware renewal between the readersim and hostsim programs (host and file server),
// with a recording firmware update in the place of the progress window.
#include "engine/flows/FirmwareFlow.h"
#include "engine/flows/FirmwareUpdater.h"
#include "engine/flows/ReaderOps.h"
#include "engine/host/FtpFetch.h"
#include "platform/Cp949.h"
#include "support/FlowHost.h"
#include "support/ReadersimProcess.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

constexpr int kPort = 7;
// The command lines of one whole file fetch, in order; a renewal that fetches twice sends this
// list twice.
const std::vector<std::string> kDialogue = {"USER zezer", "PASV", "TYPE I", "TMS2 ZEZER_FIRMWARE.BIN", "QUIT"};

// Keeps the arguments of the last update call and answers with a result the test sets beforehand.
class CRecordingUpdater final : public CFirmwareUpdater {
public:
    struct SCall {
        int port;
        std::string updateId, key, blockLength;
    };
    // The views are turned into strings so the kept call stays readable after the flow's own
    // buffers are gone.
    EFirmwareUpdateResult UpdateReaderFirmware(int port, std::string_view updateId, std::string_view key,
                                               std::string_view blockLength) override
    {
        call = SCall{port, std::string(updateId), std::string(key), std::string(blockLength)};
        return result;
    }
    // Stays empty unless the flow reaches the update step, which is how the cases tell whether it
    // did.
    std::optional<SCall> call;
    EFirmwareUpdateResult result = EFirmwareUpdateResult::Ok;
};

// Members are built in declaration order, so host exists before fetch takes its presenter and
// before Run asks for its port.
struct SRig {
    SRig(const std::string& hostScenario, const std::string& readerScenario)
        : host(hostScenario), reader(kPort, readerScenario)
    {
        // Short reader waits keep the cases where the reader stays silent quick.
        ops.Link().SetWaitCap(1000);
        fetch.SetWaits({.connectMs = 2000, .replyMs = 1000, .dataSilenceMs = 1000, .transferMs = 5000});
        // Filling with '#' lets each test see exactly which bytes the flow wrote.
        std::memset(result, '#', sizeof(result));
    }
    // The merchant data is padded to 20 characters, ten letters and ten spaces, and "0100" reaches
    // the updater as its update id.
    int Run()
    {
        return CFirmwareFlow(ops, host.trade, fetch, updater)
            .Run(result, "0100", kPort, "127.0.0.1", host.Port(), "3148995292", "RIVARUVERO          ");
    }
    // The full 145 bytes are taken, so stray terminators or untouched '#' bytes stay visible.
    std::string Record() const { return std::string(result, sizeof(result)); }
    // The command lines the file server got (the password left out), all sessions in turn.
    std::vector<std::string> FileServerCommands() const
    {
        std::vector<std::string> lines;
        // rfind with position 0 only matches at the start, so any line beginning "PASS " is left
        // out.
        for (const CHostsimProcess::SRecord& r : host.Records())
            if (r.kind == "ftp" && r.bytes.rfind("PASS ", 0) != 0)
                lines.push_back(r.bytes);
        return lines;
    }

    CTempPrefix prefix;
    CFlowHost host;
    CReadersimProcess reader;
    CReaderOps ops;
    CFtpFetch fetch{host.presenter};
    CRecordingUpdater updater;
    // 61 header bytes the flow leaves alone, a 4-byte answer code at 61 and an 80-byte message at
    // 65: 61 + 4 + 80 = 145.
    char result[145];
};

TEST(FirmwareFlow, RenewsAfterTwoFetches)
{
    // An empty host scenario gives the host's default answer; the reader scenario supplies the
    // block and version the update gets.
    SRig rig("", R"({"updateAnswer": {"block": "KEY-OF-THE-IMAGE-AND-MORE", "version": "0300"}})");
    // On failure, the number of messages the presenter showed is printed.
    ASSERT_EQ(rig.Run(), 0) << rig.host.presenter.shown.size();

    // The host got the reader's firmware information.
    const auto requests = rig.host.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The request carries the trade code at 4, the reader's 32-character name at 65 and the
    // version "0100" at 107.
    EXPECT_EQ(requests[0].substr(4, 2), "T2");
    EXPECT_EQ(requests[0].substr(65, 32), "RZSIM-SECURE-READER-0001        ");
    EXPECT_EQ(requests[0].substr(107, 4), "0100");

    // Two whole fetches, then the update with the reader's version, key and block length.
    std::vector<std::string> twice = kDialogue;
    // Five lines per fetch, ten in all, the same count the "update refused" case expects.
    twice.insert(twice.end(), kDialogue.begin(), kDialogue.end());
    EXPECT_EQ(rig.FileServerCommands(), twice);
    ASSERT_TRUE(rig.updater.call.has_value());
    EXPECT_EQ(rig.updater.call->port, kPort);
    EXPECT_EQ(rig.updater.call->updateId, "0100");
    EXPECT_EQ(rig.updater.call->key.substr(0, 16), "KEY-OF-THE-IMAGE");
    // The reader scenario's "version" value is what arrives as the block length.
    EXPECT_EQ(rig.updater.call->blockLength.substr(0, 4), "0300");

    // Only the answer code and the message are written.
    const std::string record = rig.Record();
    EXPECT_EQ(record.substr(0, 61), std::string(61, '#'));
    EXPECT_EQ(record.substr(61, 4), "0000");
    // In UTF-8 the message is 23 bytes: three Hangul syllables at 3 bytes each, a space, two
    // syllables, a space and two more (9 + 1 + 6 + 1 + 6).
    EXPECT_EQ(CCp949::ToUtf8(record.substr(65, 80)).substr(0, 23), "펌웨어 정보 응답");
    // Reset, firmware information and authorisation, with no second reset between the last two.
    EXPECT_EQ(rig.reader.Codes(4), (std::vector<int>{0xA0, 0x52, 0x54}));
    EXPECT_EQ(rig.ops.FirmwareAuthFields().field32[0], '\0');  // the reader's replies are wiped
}

// Each case stops the renewal at a different step; a null answer code means the flow returned
// before writing the record.
TEST(FirmwareFlow, StepsThatEndTheRenewal)
{
    const struct {
        const char* name;
        const char* host;
        const char* reader;
        EFirmwareUpdateResult update;
        int result;
        const char* answerCode;   // nullptr: the record is untouched
        std::size_t fetchLines;   // command lines the file server got
        bool updated;
    } cases[] = {
        {"host refuses the update", R"({"default": {"answer": "8001"}})", "{}", EFirmwareUpdateResult::Ok, 0, "8001",
         0, false},
        {"first fetch fails", R"({"fileServer": {"fault": "login-refused"}})", "{}", EFirmwareUpdateResult::Ok, -1,
         "0000", 2, false},
        {"second fetch fails", R"({"fileServer": {"fault": "no-227", "faultSession": 2}})", "{}",
         EFirmwareUpdateResult::Ok, -1, "0000", 7, false},
        {"update refused", "", "{}", EFirmwareUpdateResult::BlockRefused, -5, "0000", 10, true},
        {"reader refuses the authorisation", "", R"({"faults": [{"command": "54", "reply": "eot"}]})",
         EFirmwareUpdateResult::Ok, -4, "0000", 0, false},
        {"host hangs up", R"({"default": {"fault": "close-before-response"}})", "{}", EFirmwareUpdateResult::Ok, -101,
         nullptr, 0, false},
        {"reader gives no firmware information", "", R"({"faults": [{"command": "52", "reply": "silence"}]})",
         EFirmwareUpdateResult::Ok, -4, nullptr, 0, false},
    };
    // A new rig per case restarts both simulator processes and refills the record with '#'.
    for (const auto& c : cases) {
        SRig rig(c.host, c.reader);
        // Must be set before Run, because the updater returns it during the flow.
        rig.updater.result = c.update;
        EXPECT_EQ(rig.Run(), c.result) << c.name;
        const std::string record = rig.Record();
        EXPECT_EQ(record.substr(0, 61), std::string(61, '#')) << c.name;
        // Untouched answer bytes still read "####".
        EXPECT_EQ(record.substr(61, 4), c.answerCode ? c.answerCode : "####") << c.name;
        EXPECT_EQ(rig.FileServerCommands().size(), c.fetchLines) << c.name;
        EXPECT_EQ(rig.updater.call.has_value(), c.updated) << c.name;
    }
}

}  // namespace
