// A day at the till through the agent program and poscli: a card sale signed on the pad,
// its cancellation, a cash receipt for a customer number and a cash IC trade, checked in
// the replies the POS gets and in the requests the host received.
#include "engine/host/HostMessageLayouts.h"
#include "support/HexBytes.h"
#include "support/SaleTerminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using H = CHostMessageLayouts;

std::string Blank(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

std::string Field(const CWireLayout& layout, const std::string& message, std::string_view name)
{
    return std::string(layout.Read(message, name));
}

TEST(CardSale, SaleCancelCashReceiptAndCashICThroughThePos)
{
    CSaleTerminal terminal;
    ASSERT_TRUE(terminal.Started()) << terminal.Host().Output() << terminal.Reader().Output();
    constexpr int kAmount = CSaleTerminal::kNoSignatureLimit + 10000;

    const CSaleTerminal::SReply sale = terminal.Sale(kAmount);
    ASSERT_EQ(sale.exitStatus, 0) << sale.output;
    EXPECT_EQ(sale.Field("AnsCode"), "0000") << sale.output << terminal.Outputs();
    EXPECT_EQ(sale.Field("TrdType"), "F1");
    EXPECT_EQ(sale.Field("MchData"), Blank("SHOP-0001", 20));
    EXPECT_EQ(sale.Field("Message"), "정상승인" + std::string(24, ' ')); // two bytes a syllable in CP949
    // The POS sees the card number only as the record carries it.
    EXPECT_EQ(sale.Field("Bin"), "941123");
    EXPECT_EQ(sale.Field("(card number area, always spaces)"), std::string(34, ' '));
    const std::string auNo = sale.Field("AuNo");
    const std::string auDate = sale.Field("TradeDate").substr(0, 8);
    ASSERT_NE(auNo.find_first_not_of(' '), std::string::npos) << sale.output;

    const CSaleTerminal::SReply cancel = terminal.Cancel(kAmount, auNo.substr(0, auNo.find(' ')), auDate);
    EXPECT_EQ(cancel.Field("AnsCode"), "0000") << cancel.output;
    EXPECT_EQ(cancel.Field("TrdType"), "F2");

    const CSaleTerminal::SReply receipt = terminal.CashReceipt(15000, "01012345678");
    EXPECT_EQ(receipt.Field("AnsCode"), "0000") << receipt.output;
    EXPECT_EQ(receipt.Field("TrdType"), "H3");
    EXPECT_EQ(receipt.Field("MchData"), Blank("SHOP-0002", 20));

    const CSaleTerminal::SReply cash = terminal.CashIC(12000);
    EXPECT_EQ(cash.Field("AnsCode"), "0000") << cash.output;
    EXPECT_EQ(cash.Field("TrdType"), "F3");
    EXPECT_EQ(cash.Field("MchData"), Blank("SHOP-0003", 20));

    // The host got exactly these requests: the sale, its cancel, the receipt, and the cash
    // IC trade after its preparatory exchange; no network cancel.
    const std::vector<std::string> requests = terminal.Host().Requests();
    ASSERT_EQ(requests.size(), 5u) << terminal.Host().Output();
    const std::string trades[] = {"F1", "F2", "H3", "F8", "F3"};
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(Field(H::kRequestHeader, requests[i], "TrdType"), trades[i]) << "request " << i;

    const CWireLayout& A = H::kApprovalRequest;
    const std::string& f1 = requests[0];
    ASSERT_EQ(f1.size(), A.Length());
    EXPECT_EQ(Field(A, f1, "Amount"), "000000060000");
    EXPECT_EQ(Field(A, f1, "EntryMode"), "I");
    EXPECT_EQ(Field(A, f1, "Bin"), "941123");
    EXPECT_EQ(Field(A, f1, "CertNo").substr(16), "##RIVARUVERO1009");
    // The reader's card blocks reach the host as hexadecimal text.
    EXPECT_EQ(Field(A, f1, "EncData"), "9411237654321987D28121010000000F" + std::string(64, '0'));
    EXPECT_EQ(Field(A, f1, "EmvData").substr(0, 20), "5A089411237654321987");
    EXPECT_EQ(Field(A, f1, "CardResult"), "00");
    // Above the no-signature limit, the signature taken on the pad goes along.
    EXPECT_EQ(Field(A, f1, "SignFlag"), "1");
    EXPECT_GT(std::atoi(Field(A, f1, "SignLength").c_str()), 0);

    const std::string& f2 = requests[1];
    EXPECT_EQ(Field(A, f2, "OrgAuNo"), auNo);
    EXPECT_EQ(Field(A, f2, "OrgTradeDate"), auDate);
    EXPECT_EQ(Field(A, f2, "SignFlag"), "1");

    // The customer number typed at the POS stands for the card: no read, entry mode "K".
    const std::string& h3 = requests[2];
    EXPECT_EQ(Field(A, h3, "EntryMode"), "K");
    EXPECT_EQ(Field(A, h3, "EncData"), Blank("01012345678", 96));
    EXPECT_EQ(Field(A, h3, "Amount"), "000000015000");
    EXPECT_EQ(Field(A, h3, "SignFlag"), "0");

    const CWireLayout& K = H::kCashRequest;
    EXPECT_EQ(Field(K, requests[3], "CardField"), std::string(30, ' '));
    const std::string& f3 = requests[4];
    EXPECT_EQ(Field(K, f3, "Amount"), "000000012000");
    EXPECT_EQ(Field(K, f3, "CardField"), Blank(CSaleTerminal::kMaskedCardNumber, 30));
    const std::vector<std::uint8_t> packed = HexBytes("9411237654321987");
    EXPECT_EQ(Field(K, f3, "EncData").substr(0, packed.size()), std::string(packed.begin(), packed.end()));
}

} // namespace
