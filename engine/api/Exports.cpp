// The twelve exports. Each calls one engine routine with its arguments unchanged and
// returns that routine's result; nothing crosses the boundary as an exception.
#include "engine/api/EngineApp.h"
#include "engine/api/RoderOZ.h"

namespace {

// The catch-all wrapper for the exports below: an exception of any type thrown by the engine call
// becomes RZ_READER_FAILED, so the C caller always gets an int32_t code back.
template <typename Call>
int32_t Guarded(Call call)
{
    try {
        // The lambda returns the engine's int, which is converted to int32_t on the way out.
        return call();
    } catch (...) {
        return RZ_READER_FAILED;
    }
}

// Reaches the engine through the application object, a static built when the library loads, so it
// exists before any export can run.
CPaymentEngine& Engine() { return CEngineApp::Instance().Engine(); }

} // namespace

extern "C" {

// The unnamed const void* parameter is accepted only to keep the call signature and is never
// passed on. The engine runs the automatic self-protection check before the credit flow and
// returns its code if it fails.
int32_t AuthICRequest(char* result, int32_t readerPort, int32_t padPort, const char* hostIp, int32_t hostPort,
                      const char* tradeCode, const char* inputMode, const char* termId, const char* mchData,
                      const char* entryMode, const char* installment, const char* amount, const char* serviceCharge,
                      const char* tax, const char* taxFree, const char* orgAuNo, const char* orgTradeDate,
                      const char* receiptKind, const char* customerNo, const char* extra1, const char* extra2,
                      const char* extra3, const char* extra4, const char* signFile, const void* /*unused*/,
                      int32_t touchSign, int32_t noCvmLimit)
{
    // Captures by reference, so every argument, the result buffer included, reaches the engine as
    // the caller passed it.
    return Guarded([&] {
        return Engine().AuthIC(result, readerPort, padPort, hostIp, hostPort, tradeCode, inputMode, termId, mchData,
                               entryMode, installment, amount, serviceCharge, tax, taxFree, orgAuNo, orgTradeDate,
                               receiptKind, customerNo, extra1, extra2, extra3, extra4, signFile, touchSign,
                               noCvmLimit);
    });
}

int32_t RequestSelfScr(int32_t readerPort)
{
    // false marks a manual check on request; AuthIC runs the same check with true before a trade.
    return Guarded([&] { return Engine().SelfCheck(readerPort, false); });
}

// Returns RZ_NOT_SENT without writing any of the caller's buffers, which keep their previous
// contents.
int32_t RequestInfo(int32_t /*readerPort*/, char* /*readerName*/, char* /*readerInfo1*/, char* /*readerInfo2*/,
                    char* /*readerInfo3*/)
{
    return RZ_NOT_SENT;
}

// Forwarded unchanged to the engine's Verify routine; the result buffer is filled there.
int32_t VerifyRequest(char* result, int32_t readerPort, const char* hostIp, int32_t hostPort, const char* termId,
                      const char* mchData)
{
    return Guarded([&] { return Engine().Verify(result, readerPort, hostIp, hostPort, termId, mchData); });
}

// Forwarded unchanged to the engine's DownLoad routine, with the three download fields passed in
// order.
int32_t DownLoadRequest(char* result, const char* hostIp, int32_t hostPort, const char* termId, const char* mchData,
                        const char* downField1, const char* downField2, const char* downField3)
{
    return Guarded([&] {
        return Engine().DownLoad(result, hostIp, hostPort, termId, mchData, downField1, downField2, downField3);
    });
}

// Returns RZ_NOT_SENT; the day string is not read.
int32_t ScrViewRequest(const char* /*day*/)
{
    return RZ_NOT_SENT;
}

// Returns RZ_NOT_SENT; no reader is contacted.
int32_t CardAccept(int32_t /*readerPort*/)
{
    return RZ_NOT_SENT;
}

// Returns RZ_NOT_SENT and leaves cardState unwritten.
int32_t RequestCardState(int32_t /*readerPort*/, char* /*cardState*/)
{
    return RZ_NOT_SENT;
}

// Returns RZ_NOT_SENT; no eject is sent.
int32_t CardEject(int32_t /*readerPort*/)
{
    return RZ_NOT_SENT;
}

// The engine wipes its work area after this call unless the host exchange failed or timed out.
int32_t Firmware(char* result, const char* swVersion, int32_t readerPort, const char* hostIp, int32_t hostPort,
                 const char* termId, const char* mchData)
{
    return Guarded([&] { return Engine().Firmware(result, swVersion, readerPort, hostIp, hostPort, termId, mchData); });
}

// Returns RZ_NOT_SENT; the result buffer and the bill fields are not touched.
int32_t BillRequest(char* /*result*/, const char* /*hostIp*/, int32_t /*hostPort*/, const char* /*termId*/,
                    const char* /*mchData*/, const char* /*bill1*/, const char* /*bill2*/, const char* /*bill3*/,
                    const char* /*bill4*/, const char* /*bill5*/, const char* /*bill6*/, const char* /*bill7*/)
{
    return RZ_NOT_SENT;
}

// Unlike AuthICRequest, the engine runs no self-protection check before the cash flow.
int32_t CashICRequest(char* result, int32_t readerPort, int32_t padPort, const char* hostIp, int32_t hostPort,
                      const char* tradeCode, const char* inputMode, const char* termId, const char* mchData,
                      const char* cashOption1, const char* cashOption2, const char* amount,
                      const char* serviceCharge, const char* tax, const char* taxFree, const char* orgTradeDate,
                      const char* orgTradeNo)
{
    return Guarded([&] {
        return Engine().CashIC(result, readerPort, padPort, hostIp, hostPort, tradeCode, inputMode, termId, mchData,
                               cashOption1, cashOption2, amount, serviceCharge, tax, taxFree, orgTradeDate,
                               orgTradeNo);
    });
}

} // extern "C"
