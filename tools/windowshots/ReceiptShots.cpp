// A card receipt and a cash receipt as the printer gets them: the receipt lines of an
// accepted trade printed through the agent's receipt printer into the printer capture in
// this process, shown as the picture of the paper roll.
#include "agent/PosLayouts.h"
#include "agent/ReceiptLines.h"
#include "agent/ReceiptPrinter.h"
#include "platform/Cp949.h"
#include "tools/printercap/PrinterCapture.h"
#include "tools/printercap/PrinterStream.h"
#include "tools/printercap/ReceiptPicture.h"
#include "tools/windowshots/WindowShot.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <iostream>
#include <string>

namespace {

constexpr int kPrinterPort = 3;
constexpr int kPrintLimitMs = 10000;

struct SSampleTrade {
    const char* trdType;
    const char* cardText;  // from offset 135: what the reader gave (masked)
    const char* cardKind;  // UTF-8
    const char* message;   // UTF-8
    SReceiptInputs inputs;
};

std::string Record(const SSampleTrade& trade)
{
    const std::string cardKind = CCp949::FromUtf8(trade.cardKind);
    const std::string message = CCp949::FromUtf8(trade.message);
    std::string record = CPosLayouts::kApprovalReply.Compose({
        {"ApprVer", "01"}, {"SvcType", "IC"}, {"TrdType", trade.trdType}, {"SndType", "R"},
        {"TermID", "3148995292"}, {"TrdDate", "20261213141530"}, {"AnsCode", "0000"},
        {"AuNo", "30012345"}, {"TradeDate", "20261213141530"}, {"Message", message},
        {"CardKind", cardKind}, {"MchNo", "0012345678"}, {"TrdKey", "000000123456"},
    });
    const std::string card = trade.cardText;
    record.replace(135, card.size(), card);
    return record;
}

SShopDetails SampleShop()
{
    return {CCp949::FromUtf8("리바르 모의상점"), "1234567890", CCp949::FromUtf8("서울특별시 중구 세종대로 110 리바르빌딩 1층"),
            CCp949::FromUtf8("홍길동"), "02-1234-5678"};
}

// Prints the trade's receipt into the capture and shows the paper until the driver has its picture.
void ShowReceipt(const SSampleTrade& trade)
{
    CPrinterCapture printer;
    std::string error;
    if (!printer.Start(kPrinterPort, error)) {
        std::cerr << "receipt: " << error << "\n";
        return;
    }
    CReceiptLines lines;
    if (!lines.Format(Record(trade).c_str(), trade.inputs, SampleShop()) ||
        CReceiptPrinter::PrintReceipt(kPrinterPort, lines) != 0 || !printer.WaitForReceipts(1, kPrintLimitMs)) {
        std::cerr << "receipt: the receipt did not reach the printer\n";
        return;
    }
    QDialog paper;
    paper.setWindowTitle("receipt");
    auto* layout = new QVBoxLayout(&paper);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(&paper);
    picture->setPixmap(QPixmap::fromImage(CReceiptPicture::Render(CPrinterStream::Parse(printer.Received()))));
    layout->addWidget(picture);
    paper.exec();
}

const SSampleTrade kCardSale{"F1", "940912******1234=2912", "리바르카드", "정상승인",
                             {"03", "50000", "0", "4545", "0"}};
const SSampleTrade kCashReceipt{"H3", "010****5678", "", "현금영수증 정상발급",
                                {"00", "12000", "0", "1090", "0"}};

const CWindowShotRegistration kShots({
    {"receipt-card", "the printed receipt of an accepted card sale", "", [](int) { ShowReceipt(kCardSale); }},
    {"receipt-cash", "the printed receipt of an accepted cash receipt", "", [](int) { ShowReceipt(kCashReceipt); }},
});

}  // namespace
