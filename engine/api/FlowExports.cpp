// The twelve exports. Each calls one engine routine with its arguments unchanged and
// returns that routine's result; nothing crosses the boundary as an exception.
#include "engine/api/EngineApp.h"
#include "engine/api/ExportGuard.h"
#include "engine/api/RoderOZ.h"


extern "C" {

// Routed through ExportGuard; the unnamed pointer parameter is dropped, and the engine checks the
// reader before it runs the credit flow.
int32_t AuthICRequest(char* result, int32_t readerPort, int32_t padPort, const char* hostIp, int32_t hostPort,
                      const char* tradeCode, const char* inputMode, const char* termId, const char* mchData,
                      const char* entryMode, const char* installment, const char* amount, const char* serviceCharge,
                      const char* tax, const char* taxFree, const char* orgAuNo, const char* orgTradeDate,
                      const char* receiptKind, const char* customerNo, const char* extra1, const char* extra2,
                      const char* extra3, const char* extra4, const char* signFile, const void* /*unused*/,
                      int32_t touchSign, int32_t noCvmLimit)
{
    // The by-reference lambda hands every argument to the engine as received.
    return ExportGuard([&] {
        return CEngineApp::Instance().Engine().AuthIC(result, readerPort, padPort, hostIp, hostPort, tradeCode, inputMode, termId, mchData,
                               entryMode, installment, amount, serviceCharge, tax, taxFree, orgAuNo, orgTradeDate,
                               receiptKind, customerNo, extra1, extra2, extra3, extra4, signFile, touchSign,
                               noCvmLimit);
    });
}

// false asks for the manual check, not the automatic one a trade runs first.
int32_t RequestSelfScr(int32_t readerPort)
{
    return ExportGuard([&] { return CEngineApp::Instance().Engine().SelfCheck(readerPort, false); });
}

// Opens the self-protection history window that the application object owns, built with the
// engine's presenter; the day string is passed through unread here.
int32_t ScrViewRequest(const char* day)
{
    return ExportGuard([&] { return CEngineApp::Instance().Viewer().Show(day); });
}

// After this call the work area is wiped, unless the host exchange failed or timed out.
int32_t Firmware(char* result, const char* swVersion, int32_t readerPort, const char* hostIp, int32_t hostPort,
                 const char* termId, const char* mchData)
{
    return ExportGuard([&] { return CEngineApp::Instance().Engine().Firmware(result, swVersion, readerPort, hostIp, hostPort, termId, mchData); });
}

// Goes straight to the cash flow with no self-protection check first; any exception becomes
// RZ_READER_FAILED.
int32_t CashICRequest(char* result, int32_t readerPort, int32_t padPort, const char* hostIp, int32_t hostPort,
                      const char* tradeCode, const char* inputMode, const char* termId, const char* mchData,
                      const char* cashOption1, const char* cashOption2, const char* amount,
                      const char* serviceCharge, const char* tax, const char* taxFree, const char* orgTradeDate,
                      const char* orgTradeNo)
{
    return ExportGuard([&] {
        return CEngineApp::Instance().Engine().CashIC(result, readerPort, padPort, hostIp, hostPort, tradeCode, inputMode, termId, mchData,
                               cashOption1, cashOption2, amount, serviceCharge, tax, taxFree, orgTradeDate,
                               orgTradeNo);
    });
}

} // extern "C"
