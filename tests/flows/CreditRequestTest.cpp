// The credit flow's arguments are read at their own widths: the agent hands the engine
// pointers into the POS request, whose fields lie side by side without terminators.
#include "engine/flows/CreditRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each pointer aims at a field's start inside one unterminated POS record, so every field must be
// cut at its own width.
TEST(CreditRequest, EachArgumentStopsAtItsWidth)
{
    // Field offsets: trade code 0, merchant data 2 (20 characters), entry mode 22, installment 23,
    // amount 25 (12), service charge 37, tax 46, original approval 55 (12), original date 67 (8),
    // tax-free 75, receipt kind 84, customer number 85 (13), extra1 98; the trailing "ZZZZZZ"
    // shows extra1 stops after one character.
    const std::string pos = "H4" "MERCHANT-DATA-000001" "K" "03" "000000051000" "000001000" "000000500"
                            "30000001AAAA" "20261211" "000000900" "1" "0101234567890" "2" "ZZZZZZ";
    const char* p = pos.data();
    const std::string more = "XYZ";
    // Tax-free is passed before the original approval number although it lies later in the record,
    // and "0X" and "3148995292X" each carry one character past their width that must be dropped.
    const SCreditRequest in = SCreditRequest::FromExport(
        7, 8, "127.0.0.1", 9100, p, "0X", "3148995292X", p + 2, p + 22, p + 23, p + 25, p + 37, p + 46, p + 75,
        p + 55, p + 67, p + 84, p + 85, p + 98, more.data(), more.data() + 1, more.data() + 2, "./outfile.bmp", 1,
        50000);

    EXPECT_EQ(in.readerPort, 7);
    EXPECT_EQ(in.padPort, 8);
    EXPECT_EQ(in.hostPort, 9100);
    EXPECT_EQ(in.tradeCode, "H4");
    EXPECT_EQ(in.inputMode, "0");
    EXPECT_EQ(in.termId, "3148995292");
    EXPECT_EQ(in.mchData, "MERCHANT-DATA-000001");
    EXPECT_EQ(in.entryMode, "K");
    EXPECT_EQ(in.installment, "03");
    EXPECT_EQ(in.amount, "000000051000");
    EXPECT_EQ(in.serviceCharge, "000001000");
    EXPECT_EQ(in.tax, "000000500");
    EXPECT_EQ(in.taxFree, "000000900");
    EXPECT_EQ(in.orgAuNo, "30000001AAAA");
    EXPECT_EQ(in.orgTradeDate, "20261211");
    EXPECT_EQ(in.receiptKind, "1");
    EXPECT_EQ(in.customerNo, "0101234567890");
    EXPECT_EQ(in.extra1, "2");
    EXPECT_EQ(in.extra2, "X");
    EXPECT_EQ(in.extra3, "Y");
    EXPECT_EQ(in.extra4, "Z");
    EXPECT_EQ(in.signFile, "./outfile.bmp");
    EXPECT_EQ(in.touchSign, 1);
    EXPECT_EQ(in.noCvmLimit, 50000);
}

TEST(CreditRequest, ShortAndMissingFieldsReadAsTheirText)
{
    // Null pointers and values shorter than their width ("RIVARUVERO" for 20 characters, "1004"
    // for 12) are mixed in.
    const SCreditRequest in = SCreditRequest::FromExport(1, 0, nullptr, 0, "F1", nullptr, "", "RIVARUVERO", " ", " ",
                                                         "1004", " ", nullptr, " ", " ", " ", " ", " ", " ", " ",
                                                         " ", " ", nullptr, 0, 0);
    // A null argument reads as empty, and a short value ends at its own terminator.
    EXPECT_EQ(in.inputMode, "");
    EXPECT_EQ(in.mchData, "RIVARUVERO");
    EXPECT_EQ(in.amount, "1004");
    EXPECT_EQ(in.tax, "");
    EXPECT_EQ(in.signFile, "");
}

} // namespace
