/*
 * Runs one IC credit, cash-receipt or point approval over a shared CTransactionWorkArea. Run calls
 * Prepare, AcquireCard, EnterPin, EnterCustomerNumber and TakeSignature in turn; each step that
 * does not apply passes the previous int result on. SetSignFlag and SendApproval then turn the
 * work area's card, signature and amounts into the host message. After the host answers,
 * SecondGeneration may hand that answer to the chip, and PrepareNetworkCancel reuses the same
 * response buffer for an "FC" resend before the output record is filled.
 */
#include "engine/flows/CreditFlow.h"

#include "engine/api/RoderOZ.h"
#include "engine/api/TransactionWorkArea.h"
#include "engine/flows/AuthICRecord.h"
#include "engine/flows/ExportResults.h"
#include "engine/flows/FlowArgument.h"
#include "engine/flows/FlowText.h"
#include "engine/flows/ReaderOps.h"
#include "engine/flows/TradeAmounts.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostTrade.h"
#include "platform/Cp949.h"
#include "platform/WipedBuffer.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

namespace {

using C = CHostMessageLayouts;

// The reader mode a trade starts with; other trade codes read nothing.
std::string_view ReaderModeFor(std::string_view tradeCode, char receiptKind)
{
    if (tradeCode == "F1" || tradeCode == "F2")
        return "01";
    if (tradeCode == "H3" || tradeCode == "H4")
        return receiptKind == '3' ? "09" : "06";
    if (tradeCode == "P1")
        return "04";
    return "";
}

// A chip that could not be read: the reader asks for the stripe.
bool IsChipFailure(std::string_view status)
{
    // Only a two-byte status from "01" to "08" counts: "03" is a chip failure, while "00", "09"
    // and "10" are not.
    return status.size() == 2 && status[0] == '0' && status[1] >= '1' && status[1] <= '8';
}

std::string_view ResponseField(const char* response, const SWireField& field)
{
    // The response is always viewed at the approval response's full length, so callers must pass a
    // buffer at least that long.
    return CWireLayout::ReadField(std::string_view(response, C::kApprovalResponseLength), field);
}

} // namespace

CCreditFlow::CCreditFlow(CCardWindows& cardWindows, CSignatureWindows& signatureWindows, CHostTrade& hostTrade,
                         CReaderOps& readerOps, CTransactionWorkArea& work, const SCreditRequest& request)
    : m_cards(cardWindows), m_signatures(signatureWindows), m_host(hostTrade), m_readerOps(readerOps), m_work(work),
      m_in(request)
{
}

int CCreditFlow::Run(char* record)
{
    // It is declared before the null check, so the work area is wiped even on the earliest return.
    CTransactionWorkArea::CWipeOnExit wipe(m_work);
    if (record == nullptr)
        return RZ_HOST_ERROR;
    // Prepare fails only when the amounts are refused, and then nothing is read or sent.
    if (!Prepare())
        return RZ_NOT_SENT;

    int result = AcquireCard();
    // A failed card read returns without the reader reset below, because no PIN or signature step
    // has run yet.
    if (result < 0)
        return result;
    // A positive result here can be the length of a signature read together with the card. The
    // next steps keep it unless they replace it with their own result.
    result = EnterPin(result);
    result = EnterCustomerNumber(result);
    result = TakeSignature(result);
    if (result < 0) {
        m_cards.ResetReaderAfterCancel(m_in.readerPort);
        return result;
    }
    SetSignFlag(result);

    CWipedBuffer<C::kApprovalResponseLength> response;
    EHostResult host = SendApproval(response.data());
    // A failed or timed-out host leaves the record untouched. Any other answer, including NoCertNo
    // (-3), fills the record below.
    if (host == EHostResult::Failed || host == EHostResult::TimedOut)
        return CExportResults::FromHost(host);
    result = CExportResults::FromHost(host);

    // After a fallback read, or for the host's card type "3", the chip takes no answer.
    const bool cardTypeThree = ResponseField(response.data(), C::kApprovalResponse.At("CardType")) == "3";
    if (m_work.fallback == 0 && !cardTypeThree) {
        bool networkCancel = false;
        if (TradeIs("F1") && host == EHostResult::Ok)
            result = SecondGeneration(response.data(), result, networkCancel);
        else if (TradeIs("F2"))
            m_cards.ResetReaderAfterCancel(m_in.readerPort);
        // Only SecondGeneration sets networkCancel, so this is reached only for an "F1" sale the
        // host approved.
        if (networkCancel) {
            // PrepareNetworkCancel reads the approval number and date from the response before
            // SendApproval overwrites that same buffer with the cancel's answer.
            PrepareNetworkCancel(response.data());
            host = SendApproval(response.data());
            if (host == EHostResult::Failed || host == EHostResult::TimedOut)
                return CExportResults::FromHost(host);
            result = CExportResults::FromHost(host);
        }
    }

    // After a network cancel, the record holds the cancel's answer, not the first approval's.
    CAuthICRecord::Fill(record, std::string_view(response.data(), response.size()), CardNumberText());
    constexpr const SWireField& answerCode = CAuthICRecord::kLayout.At("AnsCode");
    // The trade code reads "FC" after a network cancel. A cancel answered "0000" gets the record's
    // cancel mark.
    if (TradeIs("FC") && std::string_view(record + answerCode.offset, answerCode.width) == "0000")
        CAuthICRecord::MarkNetworkCancel(record);
    m_work.lastResult = result;
    return result;
}

bool CCreditFlow::Prepare()
{
    // Each trade starts from cleared card data, signature and fallback state. Later steps test
    // these, for example fallback in Run and SendApproval.
    m_work.lastResult = 0;
    m_work.fallback = 0;
    m_work.card.Wipe();
    m_work.signature.Wipe();
    CFlowText::Set(m_work.fallbackReason, "");
    if (!CTradeAmounts::Take(m_work, m_in.amount, m_in.serviceCharge, m_in.tax, m_in.taxFree))
        return false;
    CTradeAmounts::ZeroPad(m_work);
    CFlowText::Set(m_work.orgAuNo, m_in.orgAuNo);
    CFlowText::Set(m_work.orgTradeDate, m_in.orgTradeDate);
    // "0" stays the sign flag unless ReadCard or SetSignFlag changes it.
    CFlowText::Set(m_work.signFlag, "0");
    CFlowText::Set(m_work.tradeCode, m_in.tradeCode);
    CFlowText::Set(m_work.entryMode, m_in.entryMode);
    // For example, "H3" with receipt kind "3" gives "09", "H3" with any other kind gives "06", and
    // "F1" gives "01".
    CFlowText::Set(m_work.readerMode,
                   ReaderModeFor(CFlowText::Of(m_work.tradeCode), CFlowArgument::First(m_in.receiptKind)));
    return true;
}

// Reads until the card can be used: a chip failure reads the stripe, a swiped chip card
// is asked for the chip. There is no limit: each read waits for the customer, who can
// cancel it.
int CCreditFlow::AcquireCard()
{
    for (;;) {
        const int result = ReadCard();
        if (result < 0)
            return result;
        const std::string_view status = Status();
        // The fallback reason keeps the reader's status, because SendApproval sends it as the card
        // result in place of the reader's code.
        if (IsChipFailure(status)) {
            CFlowText::Set(m_work.readerMode, "07");
            m_work.fallback = 1;
            CFlowText::Set(m_work.fallbackReason, status);
            continue;
        }
        if (status == "09") {
            m_cards.ShowNotice(CCp949::FromUtf8("IC 카드 거래가 우선입니다"),
                               CCp949::FromUtf8("IC 카드 거래를 시도하세요"));
            continue;
        }
        // A status of "10" or "11" ends the flow with RZ_CARD_REFUSED (-8).
        if (status == "10" || status == "11")
            return RZ_CARD_REFUSED;
        // The reader's own result is returned, which is a signature length for input modes "1" and
        // "3".
        return result;
    }
}

int CCreditFlow::ReadCard()
{
    // Each read starts from empty card data; the reason of a fallback is kept apart.
    m_work.card.Wipe();
    const char mode = InputMode();
    // Input modes "1" and "3" read the card through the signature pad. At or below the
    // no-signature limit, they instead use the plain prompt with mode character '0' and sign flag
    // "2".
    if (mode == '1' || mode == '3') {
        if (!AboveNoCvmLimit()) {
            CFlowText::Set(m_work.signFlag, "2");
            return ShowCardPrompt('0');
        }
        CFlowText::Set(m_work.signFlag, "1");
        const EWindowResult read =
            m_signatures.PadReadSign(m_in.readerPort, m_work.readerMode, CFlowText::Of(m_work.totalText),
                                     m_in.inputMode, m_work.card, m_work.signature, m_in.signFile);
        if (read != EWindowResult::Ok)
            return CExportResults::FromWindow(read);
        // The signature length is capped at the output's capacity, so the result never claims more
        // bytes than the record holds.
        return static_cast<int>(std::min(m_work.signature.length, SSignatureOutputs::kCapacity));
    }
    if (mode != '0' && mode != '2')
        return 0;
    // A keyed cash receipt that is not receipt kind "3" needs a customer number rather than a card
    // read.
    const bool keyedReceipt =
        IsCashReceipt() && m_work.entryMode[0] == 'K' && CFlowArgument::First(m_in.receiptKind) != '3';
    if (keyedReceipt && HasCustomerNumber()) {
        TakeCustomerNumberFromPos();
        return 0;
    }
    if (keyedReceipt && m_in.padPort > 0)
        return 0; // the number is asked for on the pad
    const int read = ShowCardPrompt(mode);
    if (IsCashReceipt()) {
        // A stripe's card number text carries the separator "=".
        const std::string_view number = CardNumberText().substr(0, 20);
        CFlowText::Set(m_work.entryMode, number.find('=') != std::string_view::npos ? "S" : "K");
    }
    return read;
}

int CCreditFlow::ShowCardPrompt(char modeCharacter)
{
    return CExportResults::FromWindow(m_cards.ShowCardPrompt(m_in.readerPort, CFlowText::Of(m_work.readerMode),
                                                             CFlowText::Of(m_work.totalText), modeCharacter, '0', " ",
                                                             m_work.card));
}

// The customer number typed at the POS stands for the card data.
void CCreditFlow::TakeCustomerNumberFromPos()
{
    SCardOutputs& card = m_work.card;
    // The number goes out both as the card number (block2) and as the encrypted data (block4Hex),
    // with a blank identification block.
    CFlowText::Set(card.block4Hex, m_in.customerNo);
    CFlowText::Set(card.block2, m_in.customerNo);
    CFlowText::Set(card.block1, " ");
}

int CCreditFlow::EnterPin(int result)
{
    SCardOutputs& card = m_work.card;
    // A PIN is asked for only when there is a pad and the card data's block10 starts with "01".
    // That marker is wiped before the entry fills all 16 bytes.
    if (m_in.padPort <= 0 || std::string_view(card.block10, 2) != "01")
        return result;
    CSecureWipe::Wipe(card.block10);
    // The result passed in is replaced by the PIN window's result.
    return CExportResults::FromWindow(m_cards.ShowCardPinEntry(CardNumberText(), m_in.padPort, kPadBaud,
                                                               std::span<char, 16>(card.block10, 16)));
}

int CCreditFlow::EnterCustomerNumber(int result)
{
    // The conditions match the keyed-receipt case in which ReadCard returned 0 and left the number
    // to the pad.
    if (!IsCashReceipt() || m_in.padPort <= 0 || m_work.entryMode[0] != 'K' ||
        CFlowArgument::First(m_in.receiptKind) == '3' || HasCustomerNumber())
        return result;
    SCardOutputs& card = m_work.card;
    CSecureWipe::Wipe(card.block4Hex);
    CFlowText::Set(card.block1, " ");
    const EWindowResult entered =
        m_cards.ShowCustomerNumberEntry(m_in.padPort, kPadBaud, std::span<char, 40>(card.block4Hex, 40));
    // Block2 copies the entered number, so the card number and the encrypted data agree, as they
    // do for a number typed at the POS.
    CFlowText::Set(card.block2, CFlowText::Of(card.block4Hex));
    return CExportResults::FromWindow(entered);
}

int CCreditFlow::TakeSignature(int result)
{
    if (!TradeIs("F1") && !TradeIs("F2"))
        return result;
    // Up to the limit no signature is taken; a PIN or number step that failed still ends
    // the flow.
    if (!AboveNoCvmLimit())
        return result < 0 ? result : 0;
    EWindowResult signing;
    // The pad asks for a signature only when the steps so far returned exactly 0. A positive
    // result, a signature already read with the card, is kept.
    if (m_in.padPort > 0 && result == 0)
        signing = m_signatures.PadSign(m_in.padPort, kPadBaud, std::to_string(m_work.total), m_work.signature,
                                       m_in.signFile);
    else if (InputMode() == '0' && m_in.padPort <= 0 && m_in.touchSign == 1)
        signing = m_signatures.TouchSign(m_work.signature, m_in.signFile);
    else
        return result;
    if (signing != EWindowResult::Ok)
        return CExportResults::FromWindow(signing);
    return static_cast<int>(std::min(m_work.signature.length, SSignatureOutputs::kCapacity));
}

void CCreditFlow::SetSignFlag(int result)
{
    // Input mode "1" counts as signing, because there the signature is read together with the
    // card.
    const bool signs = ((TradeIs("F1") || TradeIs("F2")) && m_in.padPort > 0) || m_in.touchSign == 1 ||
                       InputMode() == '1';
    // For example, with a total of 30000 and a limit of 50000, a pad sale gets sign flag "2", a
    // signature length of 0, and "0" as the signature length text.
    m_work.signatureTaken = signs && AboveNoCvmLimit() ? result : 0;
    CFlowText::Set(m_work.signFlag, !signs ? "0" : AboveNoCvmLimit() ? "1" : "2");
    CFlowText::Set(m_work.signatureTakenText, std::to_string(m_work.signatureTaken));
}

EHostResult CCreditFlow::SendApproval(char* response)
{
    SCardOutputs& card = m_work.card;
    // This is written on every send, so the network cancel's resend carries the software ID too.
    std::memcpy(card.block1 + 16, kSoftwareId.data(), kSoftwareId.size());
    const std::string_view blank = " ";
    CHostMessageBuilder::SApproval in;
    in.header.tradeType = CFlowText::Of(m_work.tradeCode);
    in.header.termId = m_in.termId;
    in.header.mchData = m_in.mchData;
    // The identification block and the card number are taken at their full widths of 32 and 40
    // bytes.
    in.certNo = std::string_view(card.block1, 32);
    in.cardNo = std::string_view(card.block2, 40);
    in.keySn = CFlowText::Of(card.block3Hex);
    in.encData = CFlowText::Of(card.block4Hex);
    in.entryMode = CFlowText::Of(m_work.entryMode);
    in.installment = m_in.installment;
    in.amount = CFlowText::Of(m_work.amount);
    in.serviceCharge = CFlowText::Of(m_work.serviceCharge);
    in.tax = CFlowText::Of(m_work.tax);
    in.taxFree = m_in.taxFree;
    in.orgAuNo = CFlowText::Of(m_work.orgAuNo);
    in.orgTradeDate = CFlowText::Of(m_work.orgTradeDate);
    in.signFlag = CFlowText::Of(m_work.signFlag);
    in.signKey = std::string_view(card.block9, 16);
    in.signLength = CFlowText::Of(m_work.signatureTakenText);
    in.signData = std::string_view(reinterpret_cast<const char*>(m_work.signature.record),
                                   std::min(m_work.signature.length, SSignatureOutputs::kCapacity));
    in.pinBlock = std::string_view(card.block10, 16);
    in.optionFlagA = in.optionA1 = in.optionA2 = in.optionA3 = blank;
    in.optionFlagB = in.optionB1 = in.optionB2 = blank;
    in.optionFlagC = in.optionC1 = in.optionC2 = in.optionC3 = blank;
    in.emvData = CFlowText::Of(card.block5Hex);
    // After PrepareNetworkCancel sets fallback to 1, the cancel sends the stored fallback reason
    // instead of the reader's code.
    in.cardResult = std::string_view(m_work.fallback == 1 ? m_work.fallbackReason : card.resultCode, 2);
    in.cashReceiptOption = m_in.receiptKind;
    in.extra1 = m_in.extra1;
    in.extra2 = m_in.extra2;
    in.extra3 = m_in.extra3;
    in.extra4 = m_in.extra4;
    m_host.SetServer(m_in.hostIp, m_in.hostPort);
    return m_host.Approve(response, in);
}

// The host's answer goes back to the chip of an approved chip sale. A chip that refuses
// (or a reader that fails) after the host approved asks for a network cancel.
int CCreditFlow::SecondGeneration(const char* response, int result, bool& networkCancel)
{
    // Only a chip read that ended "00" is answered. Otherwise the result passes through and no
    // cancel is asked for.
    if (Status() != "00" || CFlowText::Of(m_work.card.block5Hex).starts_with("20"))
        return result;
    constexpr const CWireLayout& answer = C::kApprovalResponse;
    const bool approved = ResponseField(response, answer.At("AnsCode")) == "0000";
    const EReaderOpsResult reader =
        m_readerOps.SecondGeneration(m_in.readerPort, ResponseField(response, answer.At("TradeDate")),
                                     ResponseField(response, answer.At("IssuerData")), approved ? "00" : "01");
    const bool chipAccepted =
        reader == EReaderOpsResult::Ok && m_readerOps.SecondGenerationFields().decision[0] == '0';
    // The chip's decision is read before the replies are wiped.
    m_readerOps.WipeReplies();
    // A host refusal never leads to a cancel, whatever the chip decides.
    networkCancel = approved && !chipAccepted;
    // The reader's mapped code replaces the host result. A network cancel then replaces it again
    // with the cancel's own host result.
    return CExportResults::FromReaderOps(reader);
}

// The cancel carries the whole charged sum and names the approval it cancels.
void CCreditFlow::PrepareNetworkCancel(const char* response)
{
    constexpr const CWireLayout& answer = C::kApprovalResponse;
    CFlowText::Set(m_work.tradeCode, "FC");
    CTradeAmounts::WholeTotal(m_work);
    CFlowText::Set(m_work.orgAuNo, ResponseField(response, answer.At("AuNo")));
    // Only the first eight bytes of the answer's trade date go out as the original trade date.
    CFlowText::Set(m_work.orgTradeDate, ResponseField(response, answer.At("TrdDate")).substr(0, 8));
    m_work.fallback = 1;
}

bool CCreditFlow::TradeIs(std::string_view code) const
{
    return CFlowText::Of(m_work.tradeCode) == code;
}

bool CCreditFlow::IsCashReceipt() const
{
    return TradeIs("H3") || TradeIs("H4");
}

// A blank (or empty) first byte means the POS typed no customer number.
bool CCreditFlow::HasCustomerNumber() const
{
    return CFlowArgument::First(m_in.customerNo, ' ') != ' ';
}

bool CCreditFlow::AboveNoCvmLimit() const
{
    // The comparison is strict, so a total exactly equal to the limit takes no signature.
    return m_work.total > m_in.noCvmLimit;
}

char CCreditFlow::InputMode() const
{
    return CFlowArgument::First(m_in.inputMode);
}

std::string_view CCreditFlow::Status() const
{
    return CFlowText::Of(m_work.card.resultCode);
}

std::string_view CCreditFlow::CardNumberText() const
{
    return CFlowText::Of(m_work.card.block2);
}
