#pragma once
#include "agent/ReceiptLines.h"

#include <cstddef>

// What a manual trade leaves for its result handling: the engine's result, its approval
// record (the 432 bytes of the approval reply, card text from offset 135 included, and a
// zero after them so the record's text ends inside) and what the dialog had typed, for
// the receipt. The record and the typed amounts are wiped (three passes) when it goes.
struct STradeOutcome {
    static constexpr std::size_t kRecordSize = 432;

    int result = 0;
    char record[kRecordSize + 1];
    SReceiptInputs inputs;

    STradeOutcome() { Blank(); }
    ~STradeOutcome() { Wipe(); }
    STradeOutcome(const STradeOutcome&) = delete;
    STradeOutcome& operator=(const STradeOutcome&) = delete;

    // The record as the engine gets it: spaces, then the zero.
    void Blank();
    void Wipe();
};
