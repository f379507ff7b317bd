/*
 * Clears the work area's amount, original-trade, card and signature fields in place through
 * CSecureWipe: text arrays are passed whole, the 64-bit values by address and byte size.
 */
#include "engine/api/TransactionWorkArea.h"

#include "platform/SecureWipe.h"

void CTransactionWorkArea::Wipe() noexcept
{
    CSecureWipe::Wipe(signatureTakenText);
    CSecureWipe::Wipe(amount);
    CSecureWipe::Wipe(serviceCharge);
    CSecureWipe::Wipe(tax);
    CSecureWipe::Wipe(taxFree);
    // The integers need their explicit size because they are wiped as raw bytes, not through an
    // array overload.
    CSecureWipe::Wipe(&amountValue, sizeof(amountValue));
    CSecureWipe::Wipe(&serviceChargeValue, sizeof(serviceChargeValue));
    CSecureWipe::Wipe(&taxValue, sizeof(taxValue));
    CSecureWipe::Wipe(&taxFreeValue, sizeof(taxFreeValue));
    CSecureWipe::Wipe(&total, sizeof(total));
    CSecureWipe::Wipe(totalText);
    CSecureWipe::Wipe(orgAuNo);
    CSecureWipe::Wipe(orgTradeDate);
    CSecureWipe::Wipe(cardBlock);
    CSecureWipe::Wipe(cardNumber);
    CSecureWipe::Wipe(track);
    CSecureWipe::Wipe(pinBlock);
    CSecureWipe::Wipe(padSignature);
    CSecureWipe::Wipe(otherSignature);
}
