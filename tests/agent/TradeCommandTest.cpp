// The manual trade through the status window's command, with a recording engine and a
// recording printer: the single-open guard, what each result shows and logs, the
// receipt, and the card text kept out of the log.
#include "agent/ActivityLog.h"
#include "agent/PosLayouts.h"
#include "agent/TradeCommand.h"
#include "agent/TradeOutcome.h"
#include "agent/TradeResult.h"
#include "config/ConfigStore.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Cp949.h"
#include "platform/NamedMutex.h"
#include "platform/Prefix.h"

#include "agent/ActivityLogFiles.h"
#include "agent/DialogTestSupport.h"
#include "support/FixedClock.h"
#include "support/RecordingEngine.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace dialogtest;
namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// The section header the log writes at the start of each trade's entries. Every expected entry
// list below begins with it.
const char* const kSection = "-----승인거래-----";
// The reader's card text: the card number, "=" and the rest of the track.
const std::string kCardText = [] {
    // Padded with spaces to exactly 40 bytes, because it replaces the 40-byte span at offset 135
    // of the record.
    std::string text = "9411237654321987=28121010000";
    text.resize(40, ' ');
    return text;
}();

// An approval record as the engine writes it: 431 bytes, the card text at 135.
std::string EngineRecord(const char* tradeType, const char* ansCode, const char* messageUtf8)
{
    // Fills the approval-reply layout field by field. The message is converted to CP949 because
    // the record holds CP949 bytes.
    std::string record = CPosLayouts::kApprovalReply.Compose({
        {"ApprVer", "A1"}, {"SvcType", "IC"}, {"TrdType", tradeType}, {"SndType", "R"}, {"TermID", "3148995292"},
        {"TrdDate", "20261207100000"}, {"TrdNo", "0000000001"}, {"MchData", "RIVARUVERO"}, {"AnsCode", ansCode},
        {"TradeNo", "000000000001"}, {"AuNo", "30012345"}, {"TradeDate", "20261207100001"},
        {"Message", CCp949::FromUtf8(messageUtf8)}, {"CardKind", "SIMCARD"}, {"MchNo", "1234567890"},
        {"TrdKey", "K00000000001"},
    });
    // Overwrites bytes 135 to 174 with the card text, then cuts or pads the record to the engine's
    // 431 bytes.
    record.replace(135, 40, kCardText);
    record.resize(431);
    return record;
}

// The record as the log must hold it: the engine's 431 bytes, the caller's space after
// them, and spaces where the BIN and the card text were.
std::string Logged(std::string record)
{
    // Appends the caller's space to make 432 bytes and blanks the same 40 bytes at 135. The result
    // is converted back to UTF-8, the form Entries() returns.
    record.resize(432, ' ');
    record.replace(135, 40, std::string(40, ' '));
    return CCp949::ToUtf8(record);
}

class TradeCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CWindowApplication::Ensure());
        CRecordingEngine::Reset();
        fs::create_directories(CPrefix::DriveC() / "Zezer");
        clock.Set(2026, 12, 7, 10, 0, 0, 0);
        // Writes the host address, terminal id and reader port the trade command reads, then the
        // network port as an integer.
        for (const auto& [name, value] : {std::pair{"IP", "127.0.0.1"}, {"TERMID", "3148995292"}, {"SPORT1", "COM3"}})
            ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", name, value));
        ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", "NETPORT", 9100));
    }

    static void SetPrinterPort(const char* name)
    {
        // SPRINTPORT decides whether a receipt is printed. "COM5" gives printer port 5, "COM12"
        // gives a printer, and lowercase "com5" gives none.
        ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SPRINTPORT", name));
    }
    static void EngineAnswers(const std::string& record)
    {
        // The record is captured by value, so the callback still holds its bytes after the
        // caller's string is gone. Without fill, the engine's output buffer is left as it was.
        CRecordingEngine::fill = [record](char* out) { std::memcpy(out, record.data(), record.size()); };
    }
    // Reads the log entries of 20261207, the fixed clock's date.
    static Texts Entries() { return logfiles::Entries("20261207"); }

    // Opens the trade window and, once it is up, asks for a trade of 60,000 won: "신용",
    // or "현금" for a cash receipt to a person.
    bool Trade(const char* button = "신용")
    {
        // Enters 60000 as the amount. For "현금" it also picks purpose index 1, then clicks the
        // named button.
        CModalAction press([button](QDialog& d) {
            Named<QLineEdit>(d, "amount")->setText("60000");
            if (std::string(button) == "현금")
                Named<QComboBox>(d, "purpose")->setCurrentIndex(1);
            Labelled<QPushButton>(d, button)->click();
        });
        // Open returns whether the trade window opened. Done() confirms the button was actually
        // clicked.
        const bool opened = command.Open();
        EXPECT_TRUE(press.Done());
        return opened;
    }

    // One printer call: the port number, the 432 record bytes, and the receipt inputs in the order
    // installment, amount, service charge, tax, tax-free.
    struct SPrinted {
        int port;
        std::string record;
        Texts inputs;
    };

    CTempPrefix prefix;
    CFixedClock clock;
    CActivityLog log{clock};
    CRecordingPresenter presenter;
    CEngineCalls table = CRecordingEngine::Table();
    std::vector<SPrinted> printed;
    // The value the recording printer returns; the printer-failure test sets it to -1.
    int printAnswer = 0;
    CTradeCommand command{table, presenter, log, [this](int port, const char* record, const SReceiptInputs& in) {
                              // Copies exactly 432 bytes: the engine's 431 plus the trailing space
                              // the command adds.
                              printed.push_back({port, std::string(record, 432),
                                                 {in.installment, in.amount, in.serviceCharge, in.tax, in.taxFree}});
                              return printAnswer;
                          }};
};

// ---- engine results ----

struct SResultCase {
    int result;
    const char* text;
    bool shown;
};

class TradeResultTextTest : public TradeCommandTest, public ::testing::WithParamInterface<SResultCase> {};

TEST_P(TradeResultTextTest, IsLoggedAndShownAfterTheDialogClosed)
{
    const SResultCase& c = GetParam();
    CRecordingEngine::result = c.result;
    // A printer is configured here to show that a failed result prints nothing even when a printer
    // is present.
    SetPrinterPort("COM5"); // a failure prints nothing, printer or not
    EXPECT_TRUE(Trade());

    EXPECT_EQ(command.LastResult(), c.result);
    // -5 shows nothing. Every other failure shows its text once, with the caption "RivarUVEro".
    EXPECT_EQ(presenter.shown, c.shown ? Texts{c.text} : Texts{});
    EXPECT_EQ(presenter.captions, c.shown ? Texts{"RivarUVEro"} : Texts{});
    // The engine never filled the record, so the log holds the result text and then 432 spaces
    // where the record would be.
    EXPECT_EQ(Entries(), (Texts{kSection, c.text, std::string(432, ' ')}));
    EXPECT_TRUE(printed.empty());
}

// Each case is named after its negated code: -101 becomes "Result101".
INSTANTIATE_TEST_SUITE_P(Results, TradeResultTextTest, ::testing::Values(
    SResultCase{-1, "포트 연결 실패", true}, SResultCase{-2, "초기화 실패", true},
    SResultCase{-3, "요청 실패", true},      SResultCase{-4, "얻기 실패", true},
    SResultCase{-5, "취소", false},          SResultCase{-7, "자체보호 실패", true},
    SResultCase{-8, "거래불가 카드", true},  SResultCase{-101, "승인요구 에러", true},
    SResultCase{-102, "승인요구 Timeout", true}),
    [](const auto& info) { return "Result" + std::to_string(-info.param.result); });

// ---- the host's answer without a printer ----

TEST_F(TradeCommandTest, AnAcceptedTradeWithoutAPrinterShowsItsApproval)
{
    const std::string record = EngineRecord("F1", "0000", "정상승인");
    EngineAnswers(record);
    EXPECT_TRUE(Trade());
    EXPECT_EQ(command.LastResult(), 0);
    // Without a printer, an accepted trade shows the record's message field with its padding
    // removed.
    EXPECT_EQ(presenter.shown, Texts{"정상승인"});
    EXPECT_EQ(presenter.captions, Texts{"RivarUVEro"});
    EXPECT_EQ(Entries(), (Texts{kSection, Logged(record)}));
    EXPECT_TRUE(printed.empty());
}

TEST_F(TradeCommandTest, ARefusedTradeShowsTheHostsMessage)
{
    SetPrinterPort("com5"); // not a port name: no printer
    EngineAnswers(EngineRecord("F1", "7001", "한도초과"));
    EXPECT_TRUE(Trade());
    // The message is shown with its 32-byte field padding. "한도초과" is 4 Hangul syllables, or 8
    // CP949 bytes, so 8 + 24 spaces fill the 32 bytes.
    EXPECT_EQ(presenter.shown, Texts{"Message    [한도초과" + std::string(24, ' ') + "]"});
    EXPECT_TRUE(printed.empty());
}

TEST_F(TradeCommandTest, AResultWithoutATextShowsTheRecordsMessageAsItStands)
{
    // Because the record stays all spaces, the message field shows 32 spaces, and the log holds a
    // blank 432-byte record.
    CRecordingEngine::result = -6; // no engine result has this code: the record was never written
    EXPECT_TRUE(Trade());
    EXPECT_EQ(presenter.shown, Texts{"Message    [" + std::string(32, ' ') + "]"});
    EXPECT_EQ(Entries(), (Texts{kSection, std::string(432, ' ')}));
}

// ---- with a receipt printer ----

TEST_F(TradeCommandTest, AnAcceptedTradeIsPrintedWithItsCardTextAndLoggedWithout)
{
    SetPrinterPort("COM5");
    for (const char* button : {"신용", "현금"}) {
        // A credit trade answers with type F1, a cash-receipt trade with H3.
        const std::string record = EngineRecord(std::string(button) == "신용" ? "F1" : "H3", "0000", "정상승인");
        EngineAnswers(record);
        printed.clear();
        EXPECT_TRUE(Trade(button));

        // With a printer, an accepted trade prints its receipt instead of showing a message.
        EXPECT_TRUE(presenter.shown.empty()) << button;
        ASSERT_EQ(printed.size(), 1u) << button;
        EXPECT_EQ(printed[0].port, 5);
        // The printer receives the record with the card text intact, plus the trailing space.
        EXPECT_EQ(printed[0].record, record + " "); // the printer gets the card text
        // Installment "00", amount "60000", and zero for service charge, tax and tax-free.
        EXPECT_EQ(printed[0].inputs, (Texts{"00", "60000", "0", "0", "0"}));
        EXPECT_EQ(Entries().back(), Logged(record)) << button;
    }
    // Nothing of the card reached the log file.
    const std::string bytes = logfiles::Bytes("20261207");
    // Neither piece of the card text, before or after the "=", appears anywhere in the raw log
    // file.
    EXPECT_EQ(bytes.find("941123"), std::string::npos);
    EXPECT_EQ(bytes.find("=2812"), std::string::npos);
    EXPECT_EQ(Entries(), (Texts{kSection, Logged(EngineRecord("F1", "0000", "정상승인")), kSection,
                                Logged(EngineRecord("H3", "0000", "정상승인"))}));
}

TEST_F(TradeCommandTest, APrinterFailureIsOnlyLogged)
{
    SetPrinterPort("COM5");
    // A printer result of -1 adds the print-error line between the section and the record; nothing
    // is shown to the user.
    printAnswer = -1;
    const std::string record = EngineRecord("F2", "0000", "정상취소");
    EngineAnswers(record);
    EXPECT_TRUE(Trade());
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(Entries(), (Texts{kSection, "-----프린트오류-----", Logged(record)}));
}

TEST_F(TradeCommandTest, WithAPrinterARefusalShowsTheHostsMessageAndOtherTradesShowNothing)
{
    SetPrinterPort("COM12");
    // A refusal is still shown with a printer configured. "원거래없음" is 5 syllables, 10 CP949 bytes,
    // plus 22 spaces = 32.
    EngineAnswers(EngineRecord("H4", "8001", "원거래없음"));
    EXPECT_TRUE(Trade());
    EXPECT_EQ(presenter.shown, Texts{"Message    [원거래없음" + std::string(22, ' ') + "]"});

    presenter.shown.clear();
    const std::string point = EngineRecord("P1", "0000", "정상승인");
    EngineAnswers(point);
    // The accepted P1 trade is logged but neither shown nor printed; the refusal before it was not
    // printed either.
    EXPECT_TRUE(Trade());
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(Entries().back(), Logged(point));
    EXPECT_TRUE(printed.empty());
}

// ---- wiping ----

TEST_F(TradeCommandTest, TheHandledRecordAndInputsAreWiped)
{
    SetPrinterPort("COM5");
    STradeOutcome outcome;
    const std::string record = EngineRecord("F1", "0000", "정상승인");
    std::memcpy(outcome.record, record.data(), record.size());
    outcome.inputs = {"00", "60000", "0", "0", "0"};
    int prints = 0;
    const CTradeReceipt::Printer printer = [&prints](int, const char*, const SReceiptInputs&) { return ++prints, 0; };
    // Calls the result handler directly so the outcome buffers can be inspected after it returns.
    CTradeResult(presenter, log, printer).Handle(outcome);

    // Every byte of the record buffer is zero after handling, even though it was printed and
    // logged.
    EXPECT_TRUE(std::all_of(std::begin(outcome.record), std::end(outcome.record), [](char c) { return c == '\0'; }));
    for (const std::string* text : {&outcome.inputs.amount, &outcome.inputs.installment})
        EXPECT_EQ(text->find_first_not_of('\0'), std::string::npos);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(Entries(), (Texts{kSection, Logged(record)}));
}

// ---- one trade window at a time ----

TEST_F(TradeCommandTest, ASecondTradeWindowIsRefused)
{
    // Holding the named mutex here makes Open find another trade window already open.
    CNamedMutex firstWindow("RIVARUVERO_TRADE_MUTEX");
    ASSERT_TRUE(firstWindow.Acquired());
    EXPECT_FALSE(command.Open());
    EXPECT_EQ(presenter.shown, Texts{"현재 결재창이 열려 있습니다."});
    EXPECT_EQ(presenter.captions, Texts{"Error"});
    // The refused Open makes no engine call and leaves no last result.
    EXPECT_TRUE(CRecordingEngine::calls.empty());
    EXPECT_FALSE(command.LastResult().has_value());
}

TEST_F(TradeCommandTest, TheWindowIsHeldWhileOpenAndFreedWhenClosedWithoutATrade)
{
    bool secondOpened = true;
    CModalAction tryAgainThenClose([&](QDialog& d) {
        // Opened while the first trade window is up, the second command must be refused. The close
        // button then ends the first window without a trade.
        CTradeCommand second(table, presenter, log, [](int, const char*, const SReceiptInputs&) { return 0; });
        secondOpened = second.Open();
        Labelled<QPushButton>(d, "닫기")->click();
    });
    EXPECT_TRUE(command.Open());
    ASSERT_TRUE(tryAgainThenClose.Done());
    EXPECT_FALSE(secondOpened);
    EXPECT_EQ(presenter.shown, Texts{"현재 결재창이 열려 있습니다."});
    // Closed without a trade: nothing called, nothing logged.
    EXPECT_TRUE(CRecordingEngine::calls.empty());
    EXPECT_FALSE(command.LastResult().has_value());
    EXPECT_FALSE(fs::exists(CActivityLog::Folder() / "ZezerAuth 20261207.log"));
    // The temporary mutex lives only until the end of this statement. Acquiring it here shows the
    // closed window gave it up.
    EXPECT_TRUE(CNamedMutex("RIVARUVERO_TRADE_MUTEX").Acquired());

    EXPECT_TRUE(Trade());
    // A completed trade frees the mutex as well.
    EXPECT_TRUE(CNamedMutex("RIVARUVERO_TRADE_MUTEX").Acquired());
}

} // namespace
