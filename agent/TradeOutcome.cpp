/*
 * Fills the approval record with spaces before the engine writes it, and overwrites the record and
 * the typed amounts when the outcome is discarded.
 */
#include "agent/TradeOutcome.h"

#include "platform/SecureWipe.h"

#include <cstring>

void STradeOutcome::Blank()
{
    std::memset(record, ' ', kRecordSize);
    record[kRecordSize] = '\0';
}

void STradeOutcome::Wipe()
{
    CSecureWipe::Wipe(record);
    for (std::string* text : {&inputs.installment, &inputs.amount, &inputs.serviceCharge, &inputs.tax, &inputs.taxFree})
        CSecureWipe::Wipe(text->data(), text->size());
}
