#pragma once
#include "engine/flows/CreditRequest.h"
#include "engine/host/HostResult.h"

#include <string_view>

class CCardWindows;
class CSignatureWindows;
class CHostTrade;
class CReaderOps;
struct CTransactionWorkArea;

// The IC credit approval flow behind AuthICRequest, for credit sales and cancels, cash
// receipts and point trades: the card (chip first, the stripe only when the reader asks
// for it), the PIN or the customer number on the pad, the signature above the
// no-signature limit, the approval at the host, the host's answer handed back to the
// chip, and a network cancel ("FC") when the chip refuses a sale the host approved.
//
// Results: 0, or the result of the step that ended the flow: a window's -1 to -5, -8 for
// a card that cannot be used, -3 without a certification number, -101/-102 from the
// host, the reader's code when the second generation fails. The output record is filled
// once the host answered. The work area is wiped on every way out.
class CCreditFlow {
public:
    // The software identifier sent in the second half of the card's identification block.
    static constexpr std::string_view kSoftwareId = "##RIVARUVERO1009";
    static constexpr int kPadBaud = 38400;

    CCreditFlow(CCardWindows& cardWindows, CSignatureWindows& signatureWindows, CHostTrade& hostTrade,
                CReaderOps& readerOps, CTransactionWorkArea& work, const SCreditRequest& request);

    // `record`: the caller's 432-byte output record.
    int Run(char* record);

private:
    bool Prepare();
    int AcquireCard();
    int ReadCard();
    int ShowCardPrompt(char modeCharacter);
    void TakeCustomerNumberFromPos();
    int EnterPin(int result);
    int EnterCustomerNumber(int result);
    int TakeSignature(int result);
    void SetSignFlag(int result);
    EHostResult SendApproval(char* response);
    int SecondGeneration(const char* response, int result, bool& networkCancel);
    void PrepareNetworkCancel(const char* response);

    bool TradeIs(std::string_view code) const;
    bool IsCashReceipt() const;
    bool HasCustomerNumber() const;
    bool AboveNoCvmLimit() const;
    char InputMode() const;
    std::string_view Status() const;
    std::string_view CardNumberText() const;

    CCardWindows& m_cards;
    CSignatureWindows& m_signatures;
    CHostTrade& m_host;
    CReaderOps& m_readerOps;
    CTransactionWorkArea& m_work;
    const SCreditRequest& m_in;
};
