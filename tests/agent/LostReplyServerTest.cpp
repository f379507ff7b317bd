// The request server with a POS that gives up on its sale while the engine works: the
// accepted reply it never got is kept, and only its identical retry gets it, once,
// without a second engine call.
#include "agent/LostReplyStore.h"
#include "agent/PosLayouts.h"
#include "agent/RequestServer.h"
#include "config/ConfigStore.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Prefix.h"
#include "platform/Tcp.h"

#include "agent/ActivityLogFiles.h"
#include "support/FixedClock.h"
#include "support/RecordingEngine.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/socket.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

std::string Blank(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// Approval and cancel requests as a POS sends them; the card reaches the terminal through
// the reader, the customer number of a cash receipt through the request.
std::string Approval(const std::string& code, const std::string& amount = "000000015000",
                     const std::string& mchData = "SHOP-0001", const std::string& idNumber = "")
{
    return code + Blank(mchData, 20) + "I00" + amount + "000000000" + "000000000" + Blank("", 20) + "000000000" +
           "1" + Blank(idNumber, 13) + Blank("", 7);
}

std::string CashIC(const std::string& code, const std::string& amount = "000000012000")
{
    return code + Blank("SHOP-0003", 20) + amount + "000000000" + "000000000" + "000000000" + "00" + Blank("", 21);
}

class LostReplyServerTest : public ::testing::Test {
protected:
    static constexpr const char* kBin = "941123";
    static constexpr const char* kCardNumber = "9411237654321987";

    void SetUp() override
    {
        ASSERT_TRUE(CWindowApplication::Ensure()); // the server's sockets are watched by its event loop
        CRecordingEngine::Reset();
        std::filesystem::create_directories(CPrefix::DriveC() / "Zezer");
        clock.Set(2026, 12, 7, 9, 0, 0, 0);
        // The host's answer: each call gets its own trade and approval numbers; the
        // engine record carries the card number, which no reply passes on.
        CRecordingEngine::fill = [this](char* out) {
            const std::size_t n = CRecordingEngine::calls.size();
            const CRecordingEngine::Call& call = CRecordingEngine::calls.back();
            if (call.name == "AuthICRequest" || call.name == "CashICRequest") {
                std::memcpy(out + 4, Blank(call.args[5], 2).data(), 2);    // the code
                std::memcpy(out + 41, Blank(call.args[8], 20).data(), 20); // the merchant data
            }
            std::memcpy(out + 31, TrdNo(n).data(), 10);
            std::memcpy(out + 61, answerCode.data(), 4);
            std::memcpy(out + 77, std::to_string(30000000 + n).data(), 8);
            std::memcpy(out + 135, kBin, 6);
            std::memcpy(out + 141, kCardNumber, 16);
        };
        StartServer();
    }

    void StartServer()
    {
        server = std::make_unique<CRequestServer>(table, presenter, clock);
        ASSERT_TRUE(server->Start(0));
    }

    // Runs the event loop until the engine has been called `calls` times in all and the
    // request's reply has gone (bounded).
    static void PumpUntilCalls(std::size_t calls)
    {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (CRecordingEngine::calls.size() < calls && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }

    // The POS sends `request` and closes its connection while the engine works on it.
    void Lose(const std::string& request)
    {
        CUniqueFd pos = CTcp::Connect("127.0.0.1", server->Port(), 2000);
        ASSERT_TRUE(pos.Valid());
        const std::size_t before = CRecordingEngine::calls.size();
        CRecordingEngine::inside = [&pos] { pos.Reset(); };
        CTcp::SendAll(pos.Get(), request.data(), request.size(), 1000);
        PumpUntilCalls(before + 1);
        CRecordingEngine::inside = nullptr;
        ASSERT_EQ(CRecordingEngine::calls.size(), before + 1);
    }

    // Sends `request` on a new connection and collects the reply.
    std::string Ask(const std::string& request)
    {
        CUniqueFd pos = CTcp::Connect("127.0.0.1", server->Port(), 2000);
        CTcp::SendAll(pos.Get(), request.data(), request.size(), 1000);
        return ReplyOn(pos);
    }

    // What comes back on `pos` while the agent's event loop runs (bounded).
    static std::string ReplyOn(const CUniqueFd& pos)
    {
        std::string reply;
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            char buffer[4096];
            const long n = CTcp::RecvSome(pos.Get(), buffer, sizeof(buffer), 5);
            if (n > 0)
                reply.append(buffer, static_cast<std::size_t>(n));
            if (n == 0 || (n == -2 && !reply.empty()))
                break;
        }
        return reply;
    }

    // The trade number the host gives the n-th engine call.
    static std::string TrdNo(std::size_t n)
    {
        const std::string digits = std::to_string(n);
        return std::string(10 - digits.size(), '0') + digits;
    }
    static std::string AuNo(const std::string& reply) { return reply.substr(77, 8); }
    static std::string StoreBytes()
    {
        std::ifstream in(CLostReplyStore::DefaultFile(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    CTempPrefix prefix;
    CFixedClock clock;
    CRecordingPresenter presenter;
    CEngineCalls table = CRecordingEngine::Table();
    std::string answerCode = "0000";
    std::unique_ptr<CRequestServer> server;
};

TEST_F(LostReplyServerTest, EveryPaymentAndCancelCodeGetsItsLostReplyOnceWithoutTheEngine)
{
    const std::string requests[] = {Approval("F1"), Approval("F2"), Approval("H3", "000000015000", "SHOP-0002", "01012345678"),
                                    Approval("H4"), CashIC("F3"), CashIC("F4"), CashIC("F5"), CashIC("F6"), CashIC("F7")};
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, 2));
        Lose(request);
        const std::size_t calls = CRecordingEngine::calls.size();
        const std::string kept = Ask(request);
        EXPECT_EQ(CRecordingEngine::calls.size(), calls) << "the retry is answered without the engine";
        ASSERT_EQ(kept.size(), CPosLayouts::ReplyFor(request)->Length());
        EXPECT_EQ(kept.substr(61, 4), "0000");
        EXPECT_EQ(kept.substr(31, 10), TrdNo(calls)) << "the reply of the lost call";

        // Given once: the next identical request is a new trade.
        const std::string fresh = Ask(request);
        EXPECT_EQ(CRecordingEngine::calls.size(), calls + 1);
        EXPECT_EQ(fresh.substr(31, 10), TrdNo(calls + 1));
    }
    // The approval reply still never carries the card number.
    Lose(Approval("F1"));
    const std::string kept = Ask(Approval("F1"));
    EXPECT_EQ(kept.substr(135, 6), kBin);
    EXPECT_EQ(kept.substr(141, 34), std::string(34, ' '));
}

TEST_F(LostReplyServerTest, DeliveredRefusedAndFailedRepliesAreNeverKept)
{
    // The POS stays connected and gets its reply.
    EXPECT_EQ(Ask(Approval("F1")).substr(61, 4), "0000");
    EXPECT_EQ(Ask(Approval("F1")).substr(31, 10), "0000000002") << "a delivered reply is not handed out again";
    // Refused by the host, or failed on the way: the retry must reach the host again.
    answerCode = "8001";
    Lose(Approval("F1"));
    EXPECT_EQ(Ask(Approval("F1")).substr(31, 10), "0000000004");
    answerCode = "0000";
    CRecordingEngine::result = -102;
    Lose(CashIC("F3"));
    EXPECT_EQ(Ask(CashIC("F3")).substr(61, 4), "9999");
    EXPECT_EQ(CRecordingEngine::calls.size(), 6u);
    EXPECT_FALSE(std::filesystem::exists(CLostReplyStore::DefaultFile())) << "nothing was ever kept";
}

TEST_F(LostReplyServerTest, APosThatOnlyStoppedSendingStillGetsItsReplyAndNothingIsKept)
{
    CUniqueFd pos = CTcp::Connect("127.0.0.1", server->Port(), 2000);
    CRecordingEngine::inside = [&pos] { ::shutdown(pos.Get(), SHUT_WR); };
    const std::string request = Approval("F1");
    CTcp::SendAll(pos.Get(), request.data(), request.size(), 1000);
    const std::string reply = ReplyOn(pos);
    CRecordingEngine::inside = nullptr;
    ASSERT_EQ(reply.size(), 432u);
    EXPECT_EQ(reply.substr(61, 4), "0000");
    EXPECT_EQ(Ask(request).substr(31, 10), TrdNo(2)) << "delivered: the same request is a new trade";
}

TEST_F(LostReplyServerTest, ARequestThatDiffersInAnyByteGoesToTheEngineAndDropsTheKeptReply)
{
    const std::string original = Approval("F1");
    struct SCase {
        const char* what;
        std::string request;
    };
    const SCase cases[] = {
        {"another amount", Approval("F1", "000000015001")},
        {"other merchant data", Approval("F1", "000000015000", "SHOP-0009")},
        {"another code", Approval("F2")},
        {"a cash IC trade", CashIC("F3")},
        {"a byte more", original + " "},
        {"a byte less", original.substr(0, original.size() - 1)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Lose(original);
        const std::size_t calls = CRecordingEngine::calls.size();
        const std::string reply = Ask(c.request);
        EXPECT_EQ(CRecordingEngine::calls.size(), calls + 1) << "the engine runs the request";
        EXPECT_EQ(reply.substr(31, 10), TrdNo(calls + 1));
        // The POS went on with another trade: the lost one is not given any more.
        Ask(original);
        EXPECT_EQ(CRecordingEngine::calls.size(), calls + 2);
    }
}

TEST_F(LostReplyServerTest, MaintenanceAndInquiriesNeitherMatchNorDropIt)
{
    Lose(Approval("F1"));
    EXPECT_EQ(Ask("C2"), "01");
    Ask("CB" + Blank("SHOP-0001", 20) + Blank("", 45));
    Ask("T1" + Blank("", 65));
    EXPECT_EQ(Ask("ZZ"), "");
    const std::size_t calls = CRecordingEngine::calls.size();
    EXPECT_EQ(AuNo(Ask(Approval("F1"))), "30000001");
    EXPECT_EQ(CRecordingEngine::calls.size(), calls);
}

TEST_F(LostReplyServerTest, TheRetryWindowEndsAfterTheSetMinutes)
{
    struct SCase {
        const char* setting;
        std::chrono::milliseconds later;
        bool given;
    };
    const SCase cases[] = {
        {nullptr, 10min - 1ms, true}, {nullptr, 10min, false}, {"2", 2min - 1ms, true},
        {"2", 2min, false},           {"x", 10min - 1ms, true}, {"", 10min, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "(unset)") + " after " + std::to_string(c.later.count()) + " ms");
        if (c.setting != nullptr) {
            ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SRETRYWINDOW", c.setting));
        }
        Lose(Approval("F1"));
        const std::size_t calls = CRecordingEngine::calls.size();
        clock.Advance(c.later);
        Ask(Approval("F1"));
        EXPECT_EQ(CRecordingEngine::calls.size(), c.given ? calls : calls + 1);
    }
}

TEST_F(LostReplyServerTest, ZeroTurnsKeepingOffAndDropsWhatWasKept)
{
    Lose(Approval("F1"));
    ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SRETRYWINDOW", "0"));
    Ask(Approval("F1"));
    EXPECT_EQ(CRecordingEngine::calls.size(), 2u) << "switched off: the kept reply is dropped";
    Lose(Approval("F1"));
    Ask(Approval("F1"));
    EXPECT_EQ(CRecordingEngine::calls.size(), 4u) << "switched off: nothing is kept";
}

TEST_F(LostReplyServerTest, AReplyKeptBeforeARestartIsGivenAfterIt)
{
    Lose(Approval("F1"));
    server.reset();
    clock.Advance(5min);
    StartServer();
    EXPECT_EQ(AuNo(Ask(Approval("F1"))), "30000001");
    EXPECT_EQ(CRecordingEngine::calls.size(), 1u);

    // A restart after the window has ended drops it.
    Lose(Approval("F1"));
    server.reset();
    clock.Advance(10min);
    StartServer();
    EXPECT_EQ(StoreBytes().find("30000002"), std::string::npos) << "dropped at start";
    EXPECT_EQ(AuNo(Ask(Approval("F1"))), "30000003");
}

TEST_F(LostReplyServerTest, TheLogNamesTheTradeButNoCardDataAndTheFileForgetsIt)
{
    Lose(Approval("H3", "000000015000", "SHOP-0002", "01012345678"));
    const std::string whileKept = StoreBytes();
    EXPECT_NE(whileKept.find("30000001"), std::string::npos) << "the reply is on disk while kept";
    EXPECT_EQ(whileKept.find("01012345678"), std::string::npos) << "the request is kept only as its digest";
    EXPECT_EQ(whileKept.find("SHOP-0002" + std::string(11, ' ') + "I00"), std::string::npos);
    Ask(Approval("H3", "000000015000", "SHOP-0002", "01012345678"));
    Lose(Approval("F1"));
    Ask("C2");
    Ask(Approval("F1", "000000020000"));

    EXPECT_EQ(logfiles::Entries("20261207"),
              (Texts{"미전달 응답 보관 H3 TrdNo=0000000001 AuNo=30000001 Amount=000000015000",
                     "미전달 응답 재전송 H3 TrdNo=0000000001 AuNo=30000001 Amount=000000015000",
                     "미전달 응답 보관 F1 TrdNo=0000000002 AuNo=30000002 Amount=000000015000",
                     "미전달 응답 폐기(다른 거래 요청 F1) F1 TrdNo=0000000002 AuNo=30000002"}));
    const std::string log = logfiles::Bytes("20261207");
    EXPECT_EQ(log.find(kBin), std::string::npos);
    EXPECT_EQ(log.find("01012345678"), std::string::npos);

    // Given and dropped replies leave nothing of themselves in the file.
    const std::string afterwards = StoreBytes();
    for (const char* trace : {kBin, "30000001", "30000002", "SHOP-000"})
        EXPECT_EQ(afterwards.find(trace), std::string::npos) << trace;
    EXPECT_FALSE(std::filesystem::exists(CLostReplyStore::DefaultFile().string() + "-journal"));
}

} // namespace
