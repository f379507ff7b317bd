#pragma once
#include "engine/flows/CardWindows.h"
#include "engine/flows/SignatureWindows.h"
#include "platform/SecureWipe.h"

#include <cstdint>

// The one work area that every flow of the engine reuses. The payment flows wipe it on
// every way out, so no card, PIN, amount or signature data outlives the call that took it.
struct CTransactionWorkArea {
    int lastResult = 0;
    int fallback = 0;              // 1 after the read fell back to the stripe, and after a network cancel
    int signatureTaken = 0;
    char signatureTakenText[12] = {}; // the signature step's result as decimal text, sent to the host

    // Amounts as received (rewritten zero-padded by the credit flow), each followed by a
    // zero byte, and their values.
    char amount[13] = {};
    char serviceCharge[10] = {};
    char tax[10] = {};
    char taxFree[10] = {};
    std::int64_t amountValue = 0;
    std::int64_t serviceChargeValue = 0;
    std::int64_t taxValue = 0;
    std::int64_t taxFreeValue = 0;
    std::int64_t total = 0;        // amount + service charge + tax (tax-free not added)
    char totalText[11] = {};

    char orgAuNo[13] = {};
    char orgTradeDate[9] = {};
    char readerMode[3] = {};
    char tradeCode[3] = {};

    // Card data from the reader: identification block, card number text, key serial,
    // encrypted data, chip data, the card's status code and fields; block10 is the PIN
    // field ("01" asks for the PIN, the PIN block after it).
    SCardOutputs card;
    char fallbackReason[4] = {};   // the status that made the read fall back

    // The signature record as the last signature window handed it back.
    SSignatureOutputs signature;

    char entryMode[2] = {};
    char signFlag[2] = {};
    char selfCheckStatus[3] = {};
    char selfCheckMessage[21] = {};

    // Cash IC: the preparatory answer's code, the value it gives the card read, and the
    // customer's PIN entry and account choice.
    char answerCode[5] = {};
    char cardReadValue[33] = {};
    char pinEntry[8] = {};
    char accountChoice[17] = {};

    const char* noticeLine1 = nullptr;
    const char* noticeLine2 = nullptr;

    // Three passes (0x00, 0xFF, 0x00) over every card, PIN, amount and signature field.
    void Wipe() noexcept
    {
        CSecureWipe::Wipe(signatureTakenText);
        CSecureWipe::Wipe(amount);
        CSecureWipe::Wipe(serviceCharge);
        CSecureWipe::Wipe(tax);
        CSecureWipe::Wipe(taxFree);
        CSecureWipe::Wipe(&amountValue, sizeof(amountValue));
        CSecureWipe::Wipe(&serviceChargeValue, sizeof(serviceChargeValue));
        CSecureWipe::Wipe(&taxValue, sizeof(taxValue));
        CSecureWipe::Wipe(&taxFreeValue, sizeof(taxFreeValue));
        CSecureWipe::Wipe(&total, sizeof(total));
        CSecureWipe::Wipe(totalText);
        CSecureWipe::Wipe(orgAuNo);
        CSecureWipe::Wipe(orgTradeDate);
        card.Wipe();
        CSecureWipe::Wipe(fallbackReason);
        signature.Wipe();
        CSecureWipe::Wipe(answerCode);
        CSecureWipe::Wipe(cardReadValue);
        CSecureWipe::Wipe(pinEntry);
        CSecureWipe::Wipe(accountChoice);
    }

    // Wipes the work area when a flow leaves, whichever way it leaves.
    class CWipeOnExit {
    public:
        explicit CWipeOnExit(CTransactionWorkArea& work) : m_work(work) {}
        ~CWipeOnExit() { m_work.Wipe(); }
        CWipeOnExit(const CWipeOnExit&) = delete;
        CWipeOnExit& operator=(const CWipeOnExit&) = delete;

    private:
        CTransactionWorkArea& m_work;
    };
};
