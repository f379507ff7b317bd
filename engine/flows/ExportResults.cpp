#include "engine/flows/ExportResults.h"

#include "engine/api/RoderOZ.h"

int CExportResults::FromHost(EHostResult result)
{
    switch (result) {
    case EHostResult::Ok:
        return RZ_OK;
    case EHostResult::Failed:
        return RZ_HOST_ERROR;
    case EHostResult::TimedOut:
        return RZ_HOST_TIMEOUT;
    case EHostResult::NoCertNo:
        return RZ_NOT_SENT;
    }
    return RZ_HOST_ERROR;
}

int CExportResults::FromHostUnmapped(EHostResult result)
{
    return static_cast<int>(result);
}
