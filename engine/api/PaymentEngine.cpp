/*
 * Runs each flow export by building a request from the raw export arguments and then a short-lived
 * flow object over members the engine keeps between calls. Those members are the host transaction
 * object, reader operations, self-protection check, FTP fetch, firmware window and one shared work
 * area. The injected windows and presenter are only referenced. The work area is wiped after
 * firmware runs that got past the host exchange, and again when the engine is destroyed.
 */
#include "engine/api/PaymentEngine.h"

#include "engine/api/RoderOZ.h"
#include "engine/flows/CashICFlow.h"
#include "engine/flows/CreditFlow.h"
#include "engine/flows/FirmwareFlow.h"

// The one presenter feeds the host transaction object, the FTP fetch and the firmware window.
// Member initialisers run in declaration order (host trade, reader ops, self-check, FTP fetch,
// firmware window, work area), whatever order this list is written in.
CPaymentEngine::CPaymentEngine(CMessagePresenter& presenter, CCardWindows& cardWindows,
                               CSignatureWindows& signatureWindows)
    : m_cardWindows(cardWindows), m_signatureWindows(signatureWindows), m_hostTrade(presenter),
      m_ftpFetch(presenter), m_firmwareWindow(presenter)
{
}

// Wiping here ensures that whatever the last flow left in the work area does not outlive the
// engine.
CPaymentEngine::~CPaymentEngine()
{
    m_work.Wipe();
}

int CPaymentEngine::AuthIC(char* result, int readerPort, int padPort, const char* hostIp, int hostPort,
                           const char* tradeCode, const char* inputMode, const char* termId, const char* mchData,
                           const char* entryMode, const char* installment, const char* amount,
                           const char* serviceCharge, const char* tax, const char* taxFree, const char* orgAuNo,
                           const char* orgTradeDate, const char* receiptKind, const char* customerNo,
                           const char* extra1, const char* extra2, const char* extra3, const char* extra4,
                           const char* signFile, int touchSign, int noCvmLimit)
{
    // The reader's self-protection check comes first; the trade runs only after it passed.
    if (const int check = SelfCheck(readerPort, true); check != 0)
        return check;
    // The raw C strings and integers are packed into one request value, so the flow never sees the
    // export's pointer list.
    const SCreditRequest request = SCreditRequest::FromExport(
        readerPort, padPort, hostIp, hostPort, tradeCode, inputMode, termId, mchData, entryMode, installment, amount,
        serviceCharge, tax, taxFree, orgAuNo, orgTradeDate, receiptKind, customerNo, extra1, extra2, extra3, extra4,
        signFile, touchSign, noCvmLimit);
    // A new flow object is built for each call over the shared members; only the work area and the
    // host and reader objects carry state from one trade to the next.
    return CCreditFlow(m_cardWindows, m_signatureWindows, m_hostTrade, m_readerOps, m_work, request).Run(result);
}

int CPaymentEngine::SelfCheck(int readerPort, bool automatic)
{
    // The engine's own card windows are passed in, so the check shows its windows through the same
    // interface as the trade flows.
    return m_selfCheck.Run(readerPort, automatic, m_cardWindows);
}

int CPaymentEngine::Firmware(char* result, const char* swVersion, int readerPort, const char* hostIp, int hostPort,
                             const char* termId, const char* mchData)
{
    // For example, if the host times out, the call returns RZ_HOST_TIMEOUT and the work area keeps
    // its contents; any other outcome, success included, is followed by the wipe.
    const int outcome = CFirmwareFlow(m_readerOps, m_hostTrade, m_ftpFetch, m_firmwareWindow)
                            .Run(result, swVersion, readerPort, hostIp, hostPort, termId, mchData);
    // A failed or timed-out host exchange returns at once, without the wipe.
    if (outcome != RZ_HOST_ERROR && outcome != RZ_HOST_TIMEOUT)
        m_work.Wipe();
    // The flow's result is returned unchanged, whichever branch was taken.
    return outcome;
}

int CPaymentEngine::CashIC(char* result, int readerPort, int padPort, const char* hostIp, int hostPort,
                           const char* tradeCode, const char* inputMode, const char* termId, const char* mchData,
                           const char* cashOption1, const char* cashOption2, const char* amount,
                           const char* serviceCharge, const char* tax, const char* taxFree, const char* orgTradeDate,
                           const char* orgTradeNo)
{
    // Unlike AuthIC, no self-protection check is run before the cash request.
    const SCashICRequest request =
        SCashICRequest::FromExport(readerPort, padPort, hostIp, hostPort, tradeCode, inputMode, termId, mchData,
                                   cashOption1, cashOption2, amount, serviceCharge, tax, taxFree, orgTradeDate,
                                   orgTradeNo);
    // The cash flow gets only the card windows; no signature windows are passed, so this flow
    // never shows one.
    return CCashICFlow(m_cardWindows, m_hostTrade, m_work, request).Run(result);
}
