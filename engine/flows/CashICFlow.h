#pragma once
#include "engine/flows/CashICRequest.h"

#include <string_view>

class CCardWindows;
class CHostTrade;
struct CTransactionWorkArea;

// The cash IC (debit card) flow behind CashICRequest: a preparatory "F8" exchange whose
// answer gives the card read a value, the card read with the account choice and PIN
// entries the card asks for (the card counts the PIN tries), then the trade with the
// caller's trade code. Each answer is written into the caller's 308-byte record.
//
// Results: 0 (also for a refused "F8", whose answer is then in the record, and for a
// read-only call); -101/-102 from the host; a window's -1 to -5; -8 for a card that
// cannot be used or PIN tries used up. The work area is wiped on every way out.
class CCashICFlow {
public:
    static constexpr int kPadBaud = 38400;
    static constexpr std::string_view kReaderMode = "03";

    CCashICFlow(CCardWindows& cardWindows, CHostTrade& hostTrade, CTransactionWorkArea& work,
                const SCashICRequest& request);

    int Run(char* record);

private:
    int Prepare(char* record);
    int CardDialogue();
    int EnterPin();
    int ChooseAccount();
    int Trade(char* record);

    CCardWindows& m_cards;
    CHostTrade& m_host;
    CTransactionWorkArea& m_work;
    const SCashICRequest& m_in;
};
