#pragma once
#include <cstdint>

// The one work area that every flow of the engine reuses. It keeps the last flow's
// values until the next flow overwrites or wipes them.
struct CTransactionWorkArea {
    int lastResult = 0;
    int fallback = 0;              // 0 or 1
    int signatureTaken = 0;
    char signatureTakenText[12] = {};

    // Amounts as received, each followed by a zero byte, and their values.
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

    // Card data from the reader.
    char cardBlock[33] = {};
    char cardNumber[41] = {};
    char track[97] = {};
    char readerStatus[3] = {};
    char fallbackReason[4] = {};
    unsigned char pinBlock[17] = {};

    // Signature buffers: one for the pad window, one for the touch and pad-read paths.
    unsigned char padSignature[1087] = {};
    unsigned char otherSignature[1087] = {};

    char entryMode[2] = {};
    char signFlag[2] = {};
    char selfCheckStatus[3] = {};
    char selfCheckMessage[21] = {};

    const char* noticeLine1 = nullptr;
    const char* noticeLine2 = nullptr;

    // Three passes (0x00, 0xFF, 0x00) over every card, PIN, amount and signature field.
    void Wipe() noexcept;
};
