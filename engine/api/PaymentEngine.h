#pragma once
#include "engine/api/TransactionWorkArea.h"
#include "engine/flows/ReaderOps.h"
#include "engine/flows/SelfProtectionCheck.h"
#include "engine/host/FtpFetch.h"
#include "engine/host/HostTrade.h"
#include "engine/windows/FirmwareUpdateWindow.h"

#include <cstdint>

class CCardWindows;
class CMessagePresenter;

// The engine behind the exports that run flows. It owns the objects those flows use
// and the one transaction work area. Not re-entrant: the caller runs one call at a time.
class CPaymentEngine {
public:
    // The presenter shows the engine's message boxes; the windows are the customer windows
    // the flows show. None is owned; each outlives the engine.
    CPaymentEngine(CMessagePresenter& presenter, CCardWindows& cardWindows, CSignatureWindows& signatureWindows);
    virtual ~CPaymentEngine();
    CPaymentEngine(const CPaymentEngine&) = delete;
    CPaymentEngine& operator=(const CPaymentEngine&) = delete;

    CTransactionWorkArea& WorkArea() { return m_work; }
    CHostTrade& HostTrade() { return m_hostTrade; }
    CReaderOps& ReaderOps() { return m_readerOps; }

    // Flow routines, one per export; arguments as the exports receive them.
    int AuthIC(char* result, int readerPort, int padPort, const char* hostIp, int hostPort, const char* tradeCode,
               const char* inputMode, const char* termId, const char* mchData, const char* entryMode,
               const char* installment, const char* amount, const char* serviceCharge, const char* tax,
               const char* taxFree, const char* orgAuNo, const char* orgTradeDate, const char* receiptKind,
               const char* customerNo, const char* extra1, const char* extra2, const char* extra3,
               const char* extra4, const char* signFile, int touchSign, int noCvmLimit);
    // The reader's self-protection check: automatic before a trade, manual on request.
    int SelfCheck(int readerPort, bool automatic);
    int Firmware(char* result, const char* swVersion, int readerPort, const char* hostIp, int hostPort,
                 const char* termId, const char* mchData);
    int CashIC(char* result, int readerPort, int padPort, const char* hostIp, int hostPort, const char* tradeCode,
               const char* inputMode, const char* termId, const char* mchData, const char* cashOption1,
               const char* cashOption2, const char* amount, const char* serviceCharge, const char* tax,
               const char* taxFree, const char* orgTradeDate, const char* orgTradeNo);

private:
    CCardWindows& m_cardWindows;
    CSignatureWindows& m_signatureWindows;
    // Built in this order, destroyed in reverse.
    CHostTrade m_hostTrade;
    CReaderOps m_readerOps;
    CSelfProtectionCheck m_selfCheck{m_readerOps}; // holds the history file
    CFtpFetch m_ftpFetch;
    CFirmwareUpdateWindow m_firmwareWindow;
    CTransactionWorkArea m_work;
};
