// Host transactions against the hostsim program: input checks, the download's
// terminal-ID store, every operation's lengths, and the approval's automatic cancel.
#include "config/ConfigStore.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostTrade.h"
#include "support/RecordingPresenter.h"
#include "support/RecordingTrace.h"
#include "support/TempPrefix.h"
#include "tests/tools/HostsimProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

using C = CHostMessageLayouts;
using enum EHostResult;  // the case tables name results briefly

// Every timeout case waits only this long. The "answer later than the wait" case delays by 3000 ms
// to pass it.
constexpr int kShortWaitMs = 500;
const std::string kTermId = "3148995292";

// A trade object pointed at a hostsim, with short waits, a recording trace and a
// recording presenter.
struct STradeRig {
    // The constructor body runs after every member exists, so the hostsim port is known. `trade`
    // is declared after `presenter`, which it is given, so the presenter is built first.
    explicit STradeRig(const std::string& scenario = "") : host(scenario)
    {
        trade.SetTrace(&trace);
        trade.SetServer("127.0.0.1", host.Port());
        trade.Link().SetResponseWaitMs(kShortWaitMs);
    }
    CTempPrefix prefix;
    CHostsimProcess host;
    CRecordingTrace trace;
    CRecordingPresenter presenter;
    CHostTrade trade{presenter};
};

// The defaults give a valid download: type "T1" and a ten-digit terminal ID.
CHostMessageBuilder::SDownload Download(const std::string& termId = kTermId, const char* type = "T1")
{
    CHostMessageBuilder::SDownload in;
    in.header = {type, termId, "RIVARUVERO"};
    in.downField1 = "00001";
    in.downField2 = "SERIAL";
    in.downField3 = "V1";
    return in;
}

// The amounts 1000, 100 and 0 are the values the automatic cancel must total as "000000001100" at
// 617.
CHostMessageBuilder::SApproval Approval(const char* type)
{
    static const std::string kCert(32, 'C');
    CHostMessageBuilder::SApproval in{};
    in.header = {type, kTermId, "RIVARUVERO"};
    in.certNo = kCert;
    in.cardNo = "9410123456789012";
    in.keySn = "0123456789ABCDEF0123";
    in.encData = std::string_view("00112233445566778899AABBCCDDEEFF", 32);
    in.entryMode = "I";
    in.installment = "00";
    in.amount = "1000";
    in.serviceCharge = "100";
    in.tax = "0";
    in.taxFree = "0";
    in.signFlag = "0";
    in.extra1 = "0";
    in.extra2 = "01";
    in.extra3 = "00";
    return in;
}

// Returns "<missing>" when the store has no TERMID under the chosen key, so tables can compare a
// plain string. Any target other than kTargetConfig reads the download key.
std::string StoredTermId(int target)
{
    std::string data;
    const char* key = target == CConfigStore::kTargetConfig ? CConfigStore::kConfigKey : CConfigStore::kDownKey;
    if (!CConfigStore::ReadValue(key, "TERMID", 1, &data))
        return "<missing>";
    return data;
}

// Gives "<short>" instead of throwing when the message ends before offset + width.
std::string Field(const std::string& message, std::size_t offset, std::size_t width)
{
    return message.size() >= offset + width ? message.substr(offset, width) : std::string("<short>");
}

// ------------------------------------------------------------------ download

TEST(HostTradeDownload, AcceptedAnswerStoresTheHostsTerminalIdUnderConfigAndDown)
{
    // The scenario makes hostsim answer with its own terminal ID, so the stored value must come
    // from the response and not from the request.
    STradeRig rig(R"({"default": {"termId": "1234567890"}})");
    std::string response(C::kDownloadResponseLength, ' ');
    EXPECT_EQ(rig.trade.Download(response.data(), Download()), EHostResult::Ok);
    EXPECT_EQ(Field(response, 7, 10), "1234567890");
    EXPECT_EQ(Field(response, 61, 4), "0000");
    // The stored value is 20 bytes: the ten digits followed by ten zero bytes.
    const std::string expected = "1234567890" + std::string(10, '\0');
    EXPECT_EQ(StoredTermId(CConfigStore::kTargetConfig), expected);
    EXPECT_EQ(StoredTermId(CConfigStore::kTargetDown), expected);

    const std::vector<std::string> requests = rig.host.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].size(), C::kDownloadRequestLength);
    // The download request starts with "A1DNT1S" and then the terminal ID that was sent, not the
    // host's.
    EXPECT_EQ(Field(requests[0], 0, 17), "A1DNT1S" + kTermId);
    EXPECT_TRUE(rig.trace.Has("단말기 다운로드 응답 전문 수신"));
    EXPECT_TRUE(rig.trace.Has("EOT 수신"));
}

TEST(HostTradeDownload, StoreFollowsTheAnswerCodeWhateverTheExchangeResult)
{
    struct SCase {
        const char* scenario;
        EHostResult result;
        bool stored;
    };
    // The exchange result and storing are judged apart. The ID is kept whenever an accepted answer
    // code was read, even if the exchange later failed. With cutAt 40 the host closes before byte
    // 61, so no answer code arrives.
    const SCase cases[] = {
        {R"({"default": {"answer": "8001"}})", Ok, false},                                // refused: returned, nothing kept
        {R"({"default": {"fault": "no-end-mark"}})", TimedOut, true},                     // taken, end mark missing
        {R"({"default": {"fault": "wrong-end-mark"}})", Failed, true},                    // taken, end mark wrong
        {R"({"default": {"fault": "close-mid-response", "cutAt": 100}})", Failed, true},  // header taken, then closed
        {R"({"default": {"fault": "close-mid-response", "cutAt": 40}})", Failed, false},  // never taken
        {R"({"default": {"fault": "wrong-send-type"}})", Failed, false},                  // rejected
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        STradeRig rig(c.scenario);
        // What the caller's buffer held before never counts as an answer.
        std::string response = std::string(C::kDownloadResponseLength, ' ').replace(61, 4, "0000");
        EXPECT_EQ(rig.trade.Download(response.data(), Download()), c.result);
        // No scenario here sets a termId, so what is stored equals the ID that was sent.
        EXPECT_EQ(StoredTermId(CConfigStore::kTargetConfig), c.stored ? kTermId + std::string(10, '\0') : "<missing>");
        EXPECT_EQ(StoredTermId(CConfigStore::kTargetDown), c.stored ? kTermId + std::string(10, '\0') : "<missing>");
    }
}

TEST(HostTradeDownload, InputChecksRefuseBeforeConnecting)
{
    struct SCase {
        std::string termId;
        const char* type;
        const char* trace;
    };
    const SCase cases[] = {
        {kTermId, "X9", "업무구분 오류"},
        {kTermId, "t1", "업무구분 오류"},
        {"12345", "T1", "단말기 번호 오류"},
        {"31489952a2", "T1", "단말기 번호 오류"},
        {"", "M1", "단말기 번호 오류"},
    };
    // One rig serves every case. The trace is cleared each time so that each case must leave
    // exactly its single trace.
    STradeRig rig;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.termId + "/" + c.type);
        rig.trace.texts.clear();
        std::string response(C::kDownloadResponseLength, ' ');
        EXPECT_EQ(rig.trade.Download(response.data(), Download(c.termId, c.type)), EHostResult::Failed);
        EXPECT_EQ(rig.trace.texts, std::vector<std::string>{c.trace});
        // A refused input leaves the caller's buffer untouched.
        EXPECT_EQ(response, std::string(C::kDownloadResponseLength, ' '));
    }
    // No case reached the host, because the checks run before any connection.
    EXPECT_TRUE(rig.host.Requests().empty());
}

TEST(HostTradeDownload, UnreachableHostIsMinusOneAndStoresNothing)
{
    STradeRig rig(R"({"default": {"termId": "1111111111"}})");
    std::string response(C::kDownloadResponseLength, ' ');
    // The first download succeeds and stores "1111111111", the value the later failed call must
    // leave in place.
    ASSERT_EQ(rig.trade.Download(response.data(), Download()), EHostResult::Ok);
    ASSERT_EQ(StoredTermId(CConfigStore::kTargetConfig), "1111111111" + std::string(10, '\0'));

    // The same trade object again, now with nobody listening, and an accepted answer
    // with another terminal ID left in the caller's buffer: nothing may be stored.
    const int port = rig.host.Port();
    rig.host.Stop();
    // The server is set again to the same port, where nothing listens now.
    rig.trade.SetServer("127.0.0.1", port);
    // An accepted answer with another ID stays in the buffer, so storing from a stale buffer would
    // show up as "2222222222".
    response.replace(7, 10, "2222222222");
    EXPECT_EQ(rig.trade.Download(response.data(), Download()), EHostResult::Failed);
    EXPECT_EQ(StoredTermId(CConfigStore::kTargetConfig), "1111111111" + std::string(10, '\0'));
    EXPECT_EQ(StoredTermId(CConfigStore::kTargetDown), "1111111111" + std::string(10, '\0'));
}

// ---------------------------------------------------------- every operation

TEST(HostTrade, EveryOperationSendsItsRequestAndTakesItsResponse)
{
    // The cases run in order against one hostsim, so its request log grows by one each time and
    // `index` points at the newest entry.
    STradeRig rig;
    const std::string cert(32, 'K');
    const std::string hex256(256, 'A');

    struct SCase {
        const char* name;
        std::size_t requestLength;
        std::size_t responseLength;
        std::string head; // the request's first seven bytes
        std::function<EHostResult(char*)> run;
    };
    CHostMessageBuilder::SCash cash{};
    cash.header = {"F8", kTermId, "RIVARUVERO"};
    cash.cashCode = "0000";
    cash.cashOption1 = "0";
    cash.cashOption2 = "0";
    const SCase cases[] = {
        {"approval", C::kApprovalRequestLength, C::kApprovalResponseLength, "A1TFF1S",
         [&](char* r) { return rig.trade.Approve(r, Approval("F1")); }},
        {"cash", C::kCashRequestLength, C::kCashResponseLength, "A1TFF8S",
         [&](char* r) { return rig.trade.CashTrade(r, cash); }},
        {"key renewal", C::kKeyRenewalRequestLength, C::kKeyRenewalResponseLength, "A1TFF9S",
         [&](char* r) { return rig.trade.RenewKey(r, {{"F9", kTermId, "RIVARUVERO"}, cert, hex256}); }},
        {"tms", C::kTmsRequestLength, C::kTmsResponseLength, "A1TFT2S",
         [&](char* r) {
             return rig.trade.RequestTms(r, {{"T2", kTermId, "RIVARUVERO"}, cert, "BLOCK1", "0100", hex256, "BLOCK2"});
         }},
        {"cheque", C::kChequeRequestLength, C::kChequeResponseLength, "A1HKC1S",
         [&](char* r) {
             return rig.trade.InquireCheque(r, {kTermId, "RIVARUVERO", "1", "11000000", "123456", "01", "50000",
                                                "654321", "12345678901234"});
         }},
    };
    std::size_t index = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight '#' bytes past the response length reveal any write beyond the response.
        std::string response(c.responseLength + 8, '#');
        EXPECT_EQ(c.run(response.data()), EHostResult::Ok);
        // The response header echoes the request's first six bytes followed by 'R'.
        EXPECT_EQ(Field(response, 0, 7), c.head.substr(0, 6) + "R");
        EXPECT_EQ(response[c.responseLength - 1], '\r');
        EXPECT_EQ(response.substr(c.responseLength), std::string(8, '#')); // nothing written past it
        const std::vector<std::string> requests = rig.host.Requests();
        ASSERT_EQ(requests.size(), index + 1);
        EXPECT_EQ(requests[index].size(), c.requestLength);
        EXPECT_EQ(Field(requests[index], 0, 7), c.head);
        ++index;
    }
}

TEST(HostTrade, EmptyCertNoShowsTheMessageBoxAndNeverConnects)
{
    STradeRig rig;
    CHostMessageBuilder::SApproval approval = Approval("F1");
    for (std::string_view empty : {std::string_view(), std::string_view("\0CERT", 5)}) {
        approval.certNo = empty;
        std::string response(C::kApprovalResponseLength, ' ');
        EXPECT_EQ(rig.trade.Approve(response.data(), approval), EHostResult::NoCertNo);
        EXPECT_EQ(rig.trade.RenewKey(response.data(), {{"F9", kTermId, "RIVARUVERO"}, empty, std::string(256, 'A')}),
                  EHostResult::NoCertNo);
        EXPECT_EQ(rig.trade.RequestTms(response.data(), {{"T2", kTermId, "RIVARUVERO"}, empty, "", "", "", ""}),
                  EHostResult::NoCertNo);
    }
    // Two empty forms times three operations give six message boxes. The second form is refused
    // because its first byte is zero.
    EXPECT_EQ(rig.presenter.shown, std::vector<std::string>(6, "인증번호 오류"));
    EXPECT_TRUE(rig.host.Requests().empty());
}

// -------------------------------------------------------- automatic cancel

bool IsAutoCancel(const std::string& request)
{
    // A cancel is an approval-length request with byte 445 set to '1' and a trade type other than
    // F1 or H3, the two approval types it replaces.
    return request.size() == C::kApprovalRequestLength && request[445] == '1' && Field(request, 4, 2) != "F1" &&
           Field(request, 4, 2) != "H3";
}

// The trace that ends an automatic cancel when there was no approved response to cancel (checked
// at 607 and 683).
const char kNoAnswer[] = "자동취소 실패(요청전문의 처리결과가 정상승인이 아님)";
const char kCancelled[] = "자동취소 성공";
const char kNotCancelled[] = "자동취소 실패";

// One approval exchange with a fault at one step. `approved`: the host sent an
// accepted response of which the terminal could read the header (66 bytes or more).
struct SCancelCase {
    const char* name;
    const char* type;
    const char* scenario;
    EHostResult result;
    bool approved;
    // Whether the exchange ran to its end, so that no cancel is needed.
    bool exchangeFinished;
    const char* cancelTrace; // the trace that ends a failed approval ("" when it completed)
};

class HostTradeAutoCancel : public ::testing::TestWithParam<SCancelCase> {};

TEST_P(HostTradeAutoCancel, ExactlyTheApprovedUnfinishedTradesAreCancelledOnce)
{
    const SCancelCase& c = GetParam();
    STradeRig rig(c.scenario);
    std::string response(C::kApprovalResponseLength, ' ');
    // The response buffer starts blank so that the wipe on failure can be seen.
    const EHostResult rc = rig.trade.Approve(response.data(), Approval(c.type));
    EXPECT_EQ(rc, c.result);

    const std::vector<std::string> requests = rig.host.Requests();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(Field(requests[0], 4, 2), c.type);
    std::size_t cancels = 0;
    // Requests after the first are counted as cancels. The check at 598 then insists that nothing
    // else follows the approval.
    for (std::size_t i = 1; i < requests.size(); ++i)
        cancels += IsAutoCancel(requests[i]) ? 1 : 0;
    EXPECT_EQ(requests.size(), 1 + cancels) << "only cancels follow the approval";
    // A cancel is expected only for a trade that was approved but whose exchange did not finish,
    // and then exactly once.
    const bool cancelExpected = c.approved && !c.exchangeFinished;
    EXPECT_EQ(cancels, cancelExpected ? 1u : 0u);

    if (rc != EHostResult::Ok) {
        // On any failure the whole response buffer is zero-filled.
        EXPECT_EQ(response, std::string(C::kApprovalResponseLength, '\0')) << "response wiped";
        EXPECT_TRUE(rig.trace.Has("자동취소 발생"));
        EXPECT_EQ(rig.trace.texts.back(), c.cancelTrace);
        // Without an approved response the cancel says why and sends nothing.
        EXPECT_EQ(rig.trace.Has(kNoAnswer), !c.approved);
    } else {
        EXPECT_FALSE(rig.trace.Has("자동취소 발생"));
        EXPECT_EQ(response[6], 'R');
    }
    if (cancels == 1) {
        const std::string& cancel = requests[1];
        const std::string& approval = requests[0];
        // H3 is cancelled as H4 and F1 as F2, while P1 keeps its own type.
        EXPECT_EQ(Field(cancel, 4, 2), std::string(c.type) == "H3" ? "H4" : (std::string(c.type) == "F1" ? "F2" : c.type));
        EXPECT_EQ(cancel[445], '1');
        EXPECT_EQ(Field(cancel, 246, 12), "000000001100"); // 1000 + service 100 + tax 0
        // The 18 bytes after the total amount are all zeros in the cancel.
        EXPECT_EQ(Field(cancel, 258, 18), std::string(18, '0'));
        // The 96 bytes from offset 147 are blank in the cancel.
        EXPECT_EQ(Field(cancel, 147, 96), std::string(96, ' '));
        EXPECT_EQ(Field(cancel, 379, 12), "30000001    "); // the host's approval number for connection 1
        EXPECT_EQ(Field(cancel, 17, 14), Field(approval, 17, 14)); // header kept from the approval
        // Only the H3 cancel must set byte 2255 to '1', and only the P1 cancel bytes 2256 to 2257
        // to "02".
        if (std::string(c.type) == "H3") {
            EXPECT_EQ(cancel[2255], '1');
        }
        if (std::string(c.type) == "P1") {
            EXPECT_EQ(Field(cancel, 2256, 2), "02");
        }
    }
    // Prints one table row per case to stdout: approved, finished, result code and number of
    // cancels.
    std::printf("| %-32s | %s | %-8s | %-9s | %d | %zu |\n", c.name, c.type, c.approved ? "yes" : "no",
                c.exchangeFinished ? "yes" : "no", static_cast<int>(rc), cancels);
}


// A "connections" list faults only the first connection, so the cancel's own connection is normal.
// A "default" fault hits the cancel too, as in "no end mark, cancel fails too". Cases with cutAt
// 660 or 700 pass the 66-byte header and count as approved. With cutAt 40, or with one byte every
// 100 ms against the 500 ms wait, the header is never read.
const SCancelCase kCancelCases[] = {
    {"completed", "F1", "", Ok, true, true, ""},
    {"refused, completed", "F1", R"({"default": {"answer": "5001"}})", Ok, false, true, ""},
    {"closed before the response", "F1", R"({"connections": [{"fault": "close-before-response"}]})", TimedOut, false,
     false, kNotCancelled},
    {"no response at all", "F1", R"({"connections": [{"fault": "silent"}]})", TimedOut, false, false, kNotCancelled},
    {"answer later than the wait", "F1", R"({"connections": [{"delayMs": 3000}]})", TimedOut, false, false, kNotCancelled},
    {"closed inside the header", "F1", R"({"connections": [{"fault": "close-mid-response", "cutAt": 40}]})", TimedOut,
     false, false, kNotCancelled},
    {"closed in the middle", "F1", R"({"connections": [{"fault": "close-mid-response", "cutAt": 660}]})", TimedOut, true,
     false, kCancelled},
    {"stalled in the middle", "F1", R"({"connections": [{"fault": "short-response", "cutAt": 700}]})", TimedOut, true,
     false, kCancelled},
    {"trickled one byte at a time", "F1", R"({"connections": [{"fault": "trickle", "trickleMs": 100}]})", TimedOut, false,
     false, kNotCancelled},
    {"wrong send type", "F1", R"({"connections": [{"fault": "wrong-send-type"}]})", TimedOut, false, false, kNotCancelled},
    {"closed after the response", "F1", R"({"connections": [{"fault": "close-after-response"}]})", TimedOut, true, false,
     kCancelled},
    {"acknowledgement refused (reset)", "F1", R"({"connections": [{"fault": "reset-after-response"}]})", TimedOut, true,
     false, kCancelled},
    {"no end mark", "F1", R"({"connections": [{"fault": "no-end-mark"}]})", TimedOut, true, false, kCancelled},
    {"end mark without CR", "F1", R"({"connections": [{"fault": "end-mark-without-cr"}]})", TimedOut, true, false,
     kCancelled},
    {"wrong end mark", "F1", R"({"connections": [{"fault": "wrong-end-mark"}]})", TimedOut, true, false, kCancelled},
    {"refused, no end mark", "F1", R"({"default": {"answer": "5001", "fault": "no-end-mark"}})", TimedOut, false, false,
     kNotCancelled},
    {"no end mark, cancel fails too", "F1", R"({"default": {"fault": "no-end-mark"}})", TimedOut, true, false,
     kNotCancelled},
    {"cash receipt, no end mark", "H3", R"({"connections": [{"fault": "no-end-mark"}]})", TimedOut, true, false,
     kCancelled},
    {"point trade, closed after", "P1", R"({"connections": [{"fault": "close-after-response"}]})", TimedOut, true, false,
     kCancelled},
};

// Test names may only hold letters, digits and '_', so "acknowledgement refused (reset)" becomes
// "acknowledgement_refused__reset_".
INSTANTIATE_TEST_SUITE_P(EveryStep, HostTradeAutoCancel, ::testing::ValuesIn(kCancelCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(HostTradeAutoCancel, AutoCancelAloneSendsNothingForAnUnacceptedResponse)
{
    STradeRig rig;
    std::string request(C::kApprovalRequestLength, ' ');
    std::string response(C::kApprovalResponseLength, ' ');
    // Answer code "8000" is not accepted, so the cancel has nothing to cancel.
    response.replace(61, 4, "8000");
    // Called directly with a blank request, it must fail with the no-answer trace and never
    // connect.
    EXPECT_EQ(rig.trade.AutoCancel(request.data(), response.data()), EHostResult::Failed);
    EXPECT_EQ(rig.trace.texts.back(), kNoAnswer);
    EXPECT_TRUE(rig.host.Requests().empty());
}

} // namespace
