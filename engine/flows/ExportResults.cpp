#include "engine/flows/ExportResults.h"

#include "engine/api/RoderOZ.h"

int CExportResults::FromReaderOps(EReaderOpsResult result)
{
    switch (result) {
    case EReaderOpsResult::Ok:
        return RZ_OK;
    case EReaderOpsResult::PortNotOpened:
        return RZ_PORT_NOT_OPENED;
    case EReaderOpsResult::ReaderFailed:
        return RZ_READER_FAILED;
    case EReaderOpsResult::NotSent:
        return RZ_NOT_SENT;
    case EReaderOpsResult::ReplyWrong:
        return RZ_REPLY_WRONG;
    case EReaderOpsResult::HostFailed:
        return RZ_HOST_ERROR;
    case EReaderOpsResult::HostTimedOut:
        return RZ_HOST_TIMEOUT;
    }
    return RZ_READER_FAILED;
}
