// The engine's flow routines read every argument at its own width: the fields of a POS
// request lie side by side, unterminated, and none may run into the next.
#include "engine/api/PaymentEngine.h"
#include "engine/api/RoderOZ.h"
#include "support/RecordingPresenter.h"
#include "support/ScriptedWindows.h"
#include "support/TempPrefix.h"
#include "tests/tools/HostsimProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PaymentEngine, CashTradeTakesEachArgumentAtItsWidth)
{
    CTempPrefix prefix;
    CHostsimProcess host;
    CRecordingPresenter presenter;
    CScriptedWindows windows;
    SScriptedCard card;
    card.status = "00";
    card.cashBlock1 = "CASHCARD";
    card.cashBlock2 = "ENCRYPTED";
    windows.cards = {card};
    CPaymentEngine engine(presenter, windows, windows);
    engine.HostTrade().SetDateSource([] { return std::string("20261212101010"); });

    // The fields as the POS request carries them: one after the other, no terminators.
    const std::string pos = "F3" "RIVARUVERO          " "000000051000" "000001000" "000000000" "000000000"
                            "12" "20261211" "0000000012345" "#";
    const char* p = pos.data();
    char record[308];
    std::memset(record, ' ', sizeof(record));
    const int result = engine.CashIC(record, 7, 8, "127.0.0.1", host.Port(), p, "0" "#", "3148995292" "#", p + 2,
                                     p + 61, p + 62, p + 22, p + 34, p + 43, p + 52, p + 63, p + 71);
    ASSERT_EQ(result, RZ_OK);

    EXPECT_EQ(windows.calls, std::vector<std::string>{"CardPrompt 7 03 0000052000 0 1 [01110-123-456789      0000000000]"});
    const std::vector<std::string> requests = host.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string& trade = requests[1];
    EXPECT_EQ(trade.substr(0, 65), "A1TFF3S314899529220261212101010" "0000000001" "RIVARUVERO          " "    ");
    EXPECT_EQ(trade.substr(65, 30), "CASHCARD" + std::string(22, ' '));
    EXPECT_EQ(trade.substr(95, 43), "000000051000" "000001000" "000000000" "000000000" "0000");
    EXPECT_EQ(trade.substr(289, 26), "012 " "20261211" "0000000012345" " ");
    EXPECT_EQ(std::string(record, 7), "A1TFF3R");
}

} // namespace
