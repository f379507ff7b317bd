/*
 * Runs the cash IC trade against the host and the customer windows. Run wipes the shared work area
 * on every exit, sends the preparatory "F8" exchange and stops unless its answer code is "0000";
 * it then takes the amounts, reads the card with the value "F8" returned, and by input mode either
 * trades at once on status "00" ('1'), runs the PIN and account dialogue first ('0'), or stops
 * after the read. CardDialogue loops on m_work.card.resultCode, and Trade sends the card blocks of
 * the last answer with the caller's trade code. Both exchanges write into the caller's record.
 */
#include "engine/flows/CashICFlow.h"

#include "engine/api/RoderOZ.h"
#include "engine/api/TransactionWorkArea.h"
#include "engine/flows/ExportResults.h"
#include "engine/flows/FlowArgument.h"
#include "engine/flows/FlowText.h"
#include "engine/flows/TradeAmounts.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostTrade.h"
#include "platform/Cp949.h"

#include <cstring>
#include <span>
#include <string>

namespace {

using C = CHostMessageLayouts;

// Offsets into the cash response as it lands in the caller's record; Prepare reads the "F8" answer
// straight from there.
constexpr const SWireField& kAnswerCode = C::kCashResponse.At("AnsCode");
constexpr const SWireField& kAccountData = C::kCashResponse.At("AccountData");

// Only these two host results stop Prepare early; any other result, a refused answer included,
// still lets the answer code and value be kept.
bool HostFailed(EHostResult host)
{
    return host == EHostResult::Failed || host == EHostResult::TimedOut;
}

// The tries left that a wrong-PIN status announces ("04" four, ... "07" one); 0 otherwise.
int TriesLeft(std::string_view status)
{
    if (status.size() != 2 || status[0] != '0' || status[1] < '4' || status[1] > '7')
        return 0;
    // For "05", '8' - '5' gives 3 tries; "04" gives 4 and "07" gives 1.
    return '8' - status[1];
}

} // namespace

CCashICFlow::CCashICFlow(CCardWindows& cardWindows, CHostTrade& hostTrade, CTransactionWorkArea& work,
                         const SCashICRequest& request)
    : m_cards(cardWindows), m_host(hostTrade), m_work(work), m_in(request)
{
}

int CCashICFlow::Run(char* record)
{
    // Declared before the null check, so even that early return wipes the work area.
    CTransactionWorkArea::CWipeOnExit wipe(m_work);
    if (record == nullptr)
        return RZ_HOST_ERROR;
    m_work.lastResult = 0;
    // Clears card data from any earlier call before this read fills the same area.
    m_work.card.Wipe();
    const int prepared = Prepare(record);
    // A refused "F8" returns prepared, which is 0 when the host answered, with the refused answer
    // left in the record.
    if (prepared != RZ_OK || CFlowText::Of(m_work.answerCode) != "0000")
        return prepared;

    // The card prompt below reads m_work.totalText, so the amounts go into the work area before
    // it.
    if (!CTradeAmounts::Take(m_work, m_in.amount, m_in.serviceCharge, m_in.tax, m_in.taxFree))
        return RZ_NOT_SENT;
    // Entry mode is fixed at '0'; the option is the first byte of cashOption1, with ' ' as the
    // fallback First is given, and the reader text is the value "F8" returned.
    const EWindowResult read =
        m_cards.ShowCardPrompt(m_in.readerPort, kReaderMode, CFlowText::Of(m_work.totalText), '0',
                               CFlowArgument::First(m_in.cashOption1, ' '), CFlowText::Of(m_work.cardReadValue),
                               m_work.card);
    if (read != EWindowResult::Ok)
        return CExportResults::FromWindow(read);

    // Only the first byte of inputMode picks the path; '1' trades on the read's status alone,
    // without any dialogue.
    switch (CFlowArgument::First(m_in.inputMode)) {
    case '1':
        if (CFlowText::Of(m_work.card.resultCode) != "00")
            return RZ_CARD_REFUSED;
        return Trade(record);
    case '0':
        // The dialogue ends without a trade on a status it has no answer for.
        if (const int dialogue = CardDialogue();
            dialogue != RZ_OK || CFlowText::Of(m_work.card.resultCode) != "00")
            return dialogue;
        return Trade(record);
    default:
        return RZ_OK; // a read only: the record holds the "F8" answer
    }
}

// The "F8" exchange; its answer code and the value for the card read are kept.
int CCashICFlow::Prepare(char* record)
{
    CHostMessageBuilder::SCash in;
    in.header = {"F8", m_in.termId, m_in.mchData};
    // Fields the caller does not supply for "F8" are fixed placeholders: a space, '0', or the cash
    // code "0000".
    in.cardField = " ";
    in.amount = m_in.amount;
    in.serviceCharge = m_in.serviceCharge;
    in.tax = m_in.tax;
    in.taxFree = m_in.taxFree;
    in.cashCode = "0000";
    in.encData = " ";
    in.cashOption1 = "0";
    in.cashOption2 = "0";
    in.orgTradeDate = " ";
    in.orgTradeNo = " ";
    m_host.SetServer(m_in.hostIp, m_in.hostPort);
    const EHostResult host = m_host.CashTrade(record, in);
    if (HostFailed(host))
        return CExportResults::FromHost(host);
    // CashTrade left the answer in the record; both values are copied into the work area so Run
    // can test the code and the card prompt can use the value.
    CFlowText::Set(m_work.answerCode, std::string_view(record + kAnswerCode.offset, kAnswerCode.width));
    CFlowText::Set(m_work.cardReadValue, std::string_view(record + kAccountData.offset, kAccountData.width));
    return CExportResults::FromHost(host);
}

// Answers what the card asks for until it is ready ("00"), refuses, or a window ends
// the dialogue. Returns 0 with the card's last status in the work area.
int CCashICFlow::CardDialogue()
{
    for (;;) {
        // Each round reblanks the PIN and account areas, all but their last zero byte, so no entry
        // from an earlier round carries over.
        std::memset(m_work.pinEntry, ' ', sizeof(m_work.pinEntry) - 1);
        std::memset(m_work.accountChoice, ' ', sizeof(m_work.accountChoice) - 1);
        const std::string_view status = CFlowText::Of(m_work.card.resultCode);
        if (status == "00")
            return RZ_OK;
        if (status == "01" || status == "08")
            return RZ_CARD_REFUSED;
        // After the notice the status becomes "02", so the next round asks for the PIN again; the
        // card, not the flow, limits the tries, and ends them with "01" or "08".
        if (const int tries = TriesLeft(status); tries > 0) {
            const std::string second = "비빌번호 입력횟수 " + std::to_string(tries) + "회 남았습니다";
            m_cards.ShowNotice(CCp949::FromUtf8("비밀번호 오류"), CCp949::FromUtf8(second));
            CFlowText::Set(m_work.card.resultCode, "02");
            continue;
        }
        // "02" and "03" ask for the PIN, "10" for an account; the continuation writes into
        // m_work.card, whose status the next round reads.
        int answered;
        if (status == "02" || status == "03")
            answered = EnterPin();
        else if (status == "10")
            answered = ChooseAccount();
        else
            return RZ_OK; // nothing the flow knows to answer: no trade
        if (answered != RZ_OK)
            return answered;
    }
}

int CCashICFlow::EnterPin()
{
    // The pad may fill at most seven bytes, keeping pinEntry's final zero byte; only the first six
    // go on to the reader.
    std::size_t entered = 0;
    const EWindowResult pin = m_cards.ShowPinEntry(
        m_in.padPort, kPadBaud, std::span<char>(m_work.pinEntry, sizeof(m_work.pinEntry) - 1), entered);
    // Only a cancel resets the reader; any other window failure returns its code without the
    // reset.
    if (pin == EWindowResult::Cancelled)
        m_cards.ResetReaderAfterCancel(m_in.readerPort);
    if (pin != EWindowResult::Ok)
        return CExportResults::FromWindow(pin);
    return CExportResults::FromWindow(
        m_cards.ContinueAfterPin(m_in.readerPort, kReaderMode, '0', std::string_view(m_work.pinEntry, 6), m_work.card));
}

int CCashICFlow::ChooseAccount()
{
    // "00" is passed as the last field; the chosen 16 bytes land in accountChoice ahead of its
    // terminator, and only after an Ok are they sent to the reader.
    const EWindowResult choice = m_cards.ShowAccountSelection(m_in.padPort, kPadBaud, m_work.card.fields, "00",
                                                              std::span<char, 16>(m_work.accountChoice, 16));
    if (choice == EWindowResult::Cancelled)
        m_cards.ResetReaderAfterCancel(m_in.readerPort);
    if (choice != EWindowResult::Ok)
        return CExportResults::FromWindow(choice);
    return CExportResults::FromWindow(m_cards.ContinueAfterAccount(
        m_in.readerPort, kReaderMode, '0', std::string_view(m_work.accountChoice, 16), m_work.card));
}

// The trade carries the card data of the card's last answer.
int CCashICFlow::Trade(char* record)
{
    const SCardOutputs& card = m_work.card;
    CHostMessageBuilder::SCash in;
    in.header = {m_in.tradeCode, m_in.termId, m_in.mchData};
    // Type "03" reads fill the raw blocks 4 and 5, not the hex texts; each is cut to its request
    // field's width, which must stay within the block's 48 or 204 bytes.
    in.cardField = std::string_view(reinterpret_cast<const char*>(card.block4), C::kCashRequest.At("CardField").width);
    in.amount = m_in.amount;
    in.serviceCharge = m_in.serviceCharge;
    in.tax = m_in.tax;
    in.taxFree = m_in.taxFree;
    in.cashCode = "0000";
    in.encData = std::string_view(reinterpret_cast<const char*>(card.block5), C::kCashRequest.At("EncData").width);
    in.cashOption1 = m_in.cashOption1;
    in.cashOption2 = m_in.cashOption2;
    in.orgTradeDate = m_in.orgTradeDate;
    in.orgTradeNo = m_in.orgTradeNo;
    m_host.SetServer(m_in.hostIp, m_in.hostPort);
    // The trade answer overwrites the "F8" answer in the same record, and its host result becomes
    // the flow's result.
    return CExportResults::FromHost(m_host.CashTrade(record, in));
}
