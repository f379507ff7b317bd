// The card-control and key-renewal exports.
#include "engine/api/EngineApp.h"
#include "engine/api/ExportGuard.h"
#include "engine/api/RoderOZ.h"

extern "C" {

int32_t RequestInfo(int32_t /*readerPort*/, char* /*readerName*/, char* /*readerInfo1*/, char* /*readerInfo2*/,
                    char* /*readerInfo3*/)
{
    return RZ_NOT_SENT;
}

int32_t VerifyRequest(char* result, int32_t readerPort, const char* hostIp, int32_t hostPort, const char* termId,
                      const char* mchData)
{
    return RZ_NOT_SENT;
}

int32_t CardAccept(int32_t /*readerPort*/)
{
    return RZ_NOT_SENT;
}

int32_t RequestCardState(int32_t /*readerPort*/, char* /*cardState*/)
{
    return RZ_NOT_SENT;
}

int32_t CardEject(int32_t /*readerPort*/)
{
    return RZ_NOT_SENT;
}

} // extern "C"
