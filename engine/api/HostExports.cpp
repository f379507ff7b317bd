// The exports that only talk to the host.
#include "engine/api/EngineApp.h"
#include "engine/api/ExportGuard.h"
#include "engine/api/RoderOZ.h"
#include "engine/flows/ChequeInquiryFlow.h"
#include "engine/flows/DownloadFlow.h"

extern "C" {

// Builds a fresh download flow for each call over the engine's own host transaction object, so
// that host object is shared with the card flows while the flow itself keeps nothing between
// calls.
int32_t DownLoadRequest(char* result, const char* hostIp, int32_t hostPort, const char* termId, const char* mchData,
                        const char* downField1, const char* downField2, const char* downField3)
{
    return ExportGuard([&] {
        return CDownloadFlow(CEngineApp::Instance().Engine().HostTrade())
            .Run(result, hostIp, hostPort, termId, mchData, downField1, downField2, downField3);
    });
}

// Cheque inquiry uses the application's second host transaction object, the one given the trace at
// start-up, not the engine's own.
int32_t BillRequest(char* result, const char* hostIp, int32_t hostPort, const char* termId, const char* mchData,
                    const char* bill1, const char* bill2, const char* bill3, const char* bill4, const char* bill5,
                    const char* bill6, const char* bill7)
{
    return ExportGuard([&] {
        return CChequeInquiryFlow(CEngineApp::Instance().ChequeTrade())
            .Run(result, hostIp, hostPort, termId, mchData, bill1, bill2, bill3, bill4, bill5, bill6, bill7);
    });
}

} // extern "C"
