// The card-control and key-renewal exports.
#include "engine/api/EngineApp.h"
#include "engine/api/ExportGuard.h"
#include "engine/api/RoderOZ.h"
#include "engine/flows/ExportResults.h"

#include <cstring>

namespace {

// Copies a kept reply field into the caller's record; a missing record is skipped.
void CopyOut(char* out, const char* field, std::size_t size)
{
    // A null pointer lets the caller skip any output; otherwise the caller's buffer must hold size
    // bytes, the record sizes that RoderOZ.h states.
    if (out != nullptr)
        std::memcpy(out, field, size);
}

} // namespace

extern "C" {

// Asks the reader for its identity and copies the four kept fields only when the reader answered
// Ok; on any failure the caller's buffers stay as they were.
int32_t RequestInfo(int32_t readerPort, char* readerName, char* readerInfo1, char* readerInfo2, char* readerInfo3)
{
    // The header promises that no call throws, and each export runs its whole body inside
    // ExportGuard and returns what it gives.
    return ExportGuard([&] {
        CReaderOps& ops = CEngineApp::Instance().ReaderOps();
        const EReaderOpsResult result = ops.ReaderInfo(readerPort);
        if (result == EReaderOpsResult::Ok) {
            const CReaderOps::SReaderInfo& info = ops.Info();
            CopyOut(readerName, info.name, sizeof(info.name));    // 32 + terminator
            CopyOut(readerInfo1, info.info1, sizeof(info.info1)); // 10 + terminator
            CopyOut(readerInfo2, info.info2, sizeof(info.info2)); // 6
            CopyOut(readerInfo3, info.info3, sizeof(info.info3)); // 2 + terminator
        }
        // Success and failure alike leave through FromReaderOps, which turns the reader result
        // into the export's code.
        return CExportResults::FromReaderOps(result);
    });
}

// The reader operation runs the host exchange through the engine's shared host trade and writes
// the caller's 97-byte result record.
int32_t VerifyRequest(char* result, int32_t readerPort, const char* hostIp, int32_t hostPort, const char* termId,
                      const char* mchData)
{
    return ExportGuard([&] {
        CPaymentEngine& engine = CEngineApp::Instance().Engine();
        // The work area is shared by every flow, so wiping it here keeps this call's data from
        // reaching the next one.
        const EReaderOpsResult outcome =
            engine.ReaderOps().VerifyRequest(result, readerPort, engine.HostTrade(), hostIp, hostPort, termId, mchData);
        // A failed or timed-out host exchange returns at once, without the wipe; every
        // other path wipes.
        if (outcome != EReaderOpsResult::HostFailed && outcome != EReaderOpsResult::HostTimedOut)
            engine.WorkArea().Wipe();
        return CExportResults::FromReaderOps(outcome);
    });
}

// Passes the port straight to the reader operation; there is no output record, only the mapped
// result.
int32_t CardAccept(int32_t readerPort)
{
    return ExportGuard([&] {
        return CExportResults::FromReaderOps(CEngineApp::Instance().ReaderOps().CardAccept(readerPort));
    });
}

// Writes three bytes, the two-character state and its terminator, and only when the reader
// answered Ok.
int32_t RequestCardState(int32_t readerPort, char* cardState)
{
    return ExportGuard([&] {
        CReaderOps& ops = CEngineApp::Instance().ReaderOps();
        const EReaderOpsResult result = ops.CardState(readerPort);
        if (result == EReaderOpsResult::Ok)
            CopyOut(cardState, ops.CardStateText(), 3); // 2 + terminator
        return CExportResults::FromReaderOps(result);
    });
}

int32_t CardEject(int32_t readerPort)
{
    return ExportGuard([&] {
        return CExportResults::FromReaderOps(CEngineApp::Instance().ReaderOps().CardEject(readerPort));
    });
}

} // extern "C"
