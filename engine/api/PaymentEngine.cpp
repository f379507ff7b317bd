#include "engine/api/PaymentEngine.h"

#include "engine/api/RoderOZ.h"

CPaymentEngine::CPaymentEngine(CMessagePresenter& presenter, CCardWindows& cardWindows)
    : m_cardWindows(cardWindows), m_hostTrade(presenter)
{
}

CPaymentEngine::~CPaymentEngine()
{
    m_work.Wipe();
}

// Flows that have not been built yet answer "request not sent" and touch nothing.

int CPaymentEngine::AuthIC(char*, int, int, const char*, int, const char*, const char*, const char*, const char*,
                           const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                           const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                           const char*, int, int)
{
    return RZ_NOT_SENT;
}

int CPaymentEngine::SelfCheck(int readerPort, bool automatic)
{
    return m_selfCheck.Run(readerPort, automatic, m_cardWindows);
}

int CPaymentEngine::Firmware(char*, const char*, int, const char*, int, const char*, const char*)
{
    return RZ_NOT_SENT;
}

int CPaymentEngine::CashIC(char*, int, int, const char*, int, const char*, const char*, const char*, const char*,
                           const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                           const char*)
{
    return RZ_NOT_SENT;
}
