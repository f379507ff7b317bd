// A manual credit sale at the PC with the real engine: the simulated reader and pad on
// COM1, the simulated host, and the printer capture on COM7 as the receipt printer. The
// receipt's bytes are checked whole, as the printer received them.
#include "agent/ActivityLog.h"
#include "agent/EngineCalls.h"
#include "agent/TradeCommand.h"
#include "config/ConfigStore.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Cp949.h"
#include "platform/Prefix.h"
#include "tools/printercap/PrinterCapture.h"

#include "agent/ActivityLogFiles.h"
#include "agent/DialogTestSupport.h"
#include "support/FixedClock.h"
#include "support/ProgramRun.h"
#include "support/ReadersimInProcess.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"
#include "tests/tools/HostsimProcess.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dialogtest;
namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr int kReaderPort = 1; // reader and pad in one device
constexpr int kPrinterPort = 7;
constexpr int kReceiptWaitMs = 10000; // a bound, never an expectation

// The host's answer with the values a receipt shows fixed, so the receipt can be spelt out.
constexpr const char* kHostScenario =
    R"({"default": {"fields": {"TradeDate": "20261207101500", "AuNo": "30012345", "TrdKey": "000000777777"}}})";

// The receipt of a credit sale of 30,000 won in three instalments with 2,727 won of tax,
// exactly as the printer receives it: CP949 lines each ended by CR LF, then feed, cut,
// feed. Record fields keep their widths (the card kind, the approval number and the host
// message are blank-padded); the card number stops before its "=".
std::string ExpectedReceipt()
{
    const std::string rule(42, '-');
    const Texts lines = {
        "카드승인",
        "[매장명] : 리바르 모의상점",
        "[사업자] : 1238112345",
        "[주  소] : 서울특별시 중구 세종대로 110",
        "[대표자] : 홍길동",
        "[전  화] : 02-1234-5678",
        "[단말기ID] : 3148995292",
        rule,
        "[카드종류] : 신용카드    ",
        "[카드번호] : 941123******1987",
        "[거래일시] : 20261207101500",
        "[승인번호] : 30012345    ",
        rule,
        "[할  부] : 03개월",
        "[금  액] : 30000원",
        "[세  금] : 2727원",
        "[봉사료] : 0원",
        "[비과세] : 0원",
        rule,
        "[일련번호] : 000000777777",
        "[가맹점번호] : 1234567890123456",
        "[메세지] : 정상승인" + std::string(24, ' '),
        rule,
    };
    std::string bytes;
    for (const std::string& line : lines)
        bytes += CCp949::FromUtf8(line) + "\r\n";
    return bytes + "\x1B\x64\x03" + "\x1B\x69" + "\x1B\x64\x03";
}

class ManualTradeWithEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CWindowApplication::Ensure());
        fs::create_directories(CPrefix::DriveC() / "Zezer");
        clock.Set(2026, 12, 7, 10, 15, 0, 0);
    }

    static void Seed(const char* section, const std::vector<std::pair<const char*, std::string>>& strings)
    {
        for (const auto& [name, value] : strings)
            ASSERT_TRUE(CConfigStore::WriteProfileString(section, name, CCp949::FromUtf8(value)));
    }

    CTempPrefix prefix;
    CFixedClock clock;
    CActivityLog log{clock};
    CRecordingPresenter presenter;
    CEngineCalls engine = CEngineCalls::Linked();
};

TEST_F(ManualTradeWithEngineTest, ACreditSaleAtThePcIsApprovedAndItsReceiptPrinted)
{
    CReadersimInProcess reader(kReaderPort, CProgramRun::ReadFile(RZ_SOURCE_DIR "/tools/readersim/scenario-sale.json"));
    CHostsimProcess host(kHostScenario);
    ASSERT_GT(host.Port(), 0) << host.Output();
    CPrinterCapture printer;
    std::string error;
    ASSERT_TRUE(printer.Start(kPrinterPort, error)) << error;

    Seed("CONFIG", {{"IP", "127.0.0.1"}, {"TERMID", "3148995292"}, {"SPORT1", "COM1"}, {"SPORT2", "COM1"},
                    {"NOCVM", "5"}, {"POPUP", "30"}, {"SPRINTPORT", "COM7"}});
    for (const auto& [name, value] : {std::pair{"NETPORT", host.Port()}, {"ICPADYN", 0}, {"TOUCHSIGN", 0}})
        ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", name, value));
    // What the last download stored of the shop.
    Seed("DOWN", {{"SHPNM", "리바르 모의상점"}, {"BSNNO", "1238112345"}, {"SHPADE", "서울특별시 중구 세종대로 110"},
                  {"PRENM", "홍길동"}, {"SHPTEL", "02-1234-5678"}});

    // Up to 50,000 won the customer signs nothing: the card is read, the host approves.
    CModalAction sale([](QDialog& d) {
        Named<QLineEdit>(d, "amount")->setText("30000");
        Named<QLineEdit>(d, "installment")->setText("03");
        Named<QLineEdit>(d, "tax")->setText("2727");
        Labelled<QPushButton>(d, "신용")->click();
    });
    CTradeCommand command(engine, presenter, log);
    ASSERT_TRUE(command.Open());
    ASSERT_TRUE(sale.Done());
    EXPECT_EQ(command.LastResult(), 0) << host.Output();
    EXPECT_TRUE(presenter.shown.empty()) << presenter.shown.front(); // a receipt instead of a box

    ASSERT_TRUE(printer.WaitForReceipts(1, kReceiptWaitMs));
    const CPrinterCapture::Bytes received = printer.Received();
    EXPECT_EQ(std::string(received.begin(), received.end()), ExpectedReceipt());

    // The host got the dialog's sale.
    const std::vector<std::string> requests = host.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const CWireLayout& A = CHostMessageLayouts::kApprovalRequest;
    EXPECT_EQ(A.Read(requests[0], "TrdType"), "F1");
    EXPECT_EQ(A.Read(requests[0], "Amount"), "000000030000");
    EXPECT_EQ(A.Read(requests[0], "EntryMode"), "I");
    EXPECT_EQ(A.Read(requests[0], "Installment"), "03");
    EXPECT_EQ(A.Read(requests[0], "Tax"), "000002727");

    // The log has the trade's record (its CP949 bytes on the fourth line), without the card.
    const Texts entries = logfiles::Entries("20261207");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], "-----승인거래-----");
    std::istringstream lines(logfiles::Bytes("20261207"));
    std::string record;
    for (int line = 0; line < 4; ++line)
        std::getline(lines, record);
    ASSERT_EQ(record.size(), 432u);
    EXPECT_EQ(record.substr(0, 6), "A1TFF1") << record;
    EXPECT_EQ(record.substr(135, 40), std::string(40, ' '));
    EXPECT_EQ(logfiles::Bytes("20261207").find("941123"), std::string::npos);
}

} // namespace
