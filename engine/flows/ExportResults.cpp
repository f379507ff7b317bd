/*
 * Translates each lower layer's result enum into the exports' RZ_* codes. Each function uses one
 * switch or comparison that names the values it maps. A value outside a switch's cases falls
 * through to a fixed default after it, so every input yields a defined code.
 */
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
    // An out-of-range host value counts as a host error (-101).
    return RZ_HOST_ERROR;
}

int CExportResults::FromHostUnmapped(EHostResult result)
{
    // The enum's own number is returned, so Failed and TimedOut reach the caller as the host
    // layer's codes instead of -101 and -102.
    return static_cast<int>(result);
}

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
    // Any other value is reported as a reader failure (-2).
    return RZ_READER_FAILED;
}

int CExportResults::FromWindow(EWindowResult result)
{
    switch (result) {
    case EWindowResult::Ok:
        return RZ_OK;
    case EWindowResult::PortNotOpened:
        return RZ_PORT_NOT_OPENED;
    case EWindowResult::ResetFailed:
        return RZ_READER_FAILED;
    case EWindowResult::StartFailed:
        return RZ_NOT_SENT;
    case EWindowResult::EndedOtherwise:
        return RZ_REPLY_WRONG;
    case EWindowResult::Cancelled:
        return RZ_CANCELLED;
    }
    // Any other value is reported as a cancelled window (-5).
    return RZ_CANCELLED;
}

int CExportResults::FromFetch(EFtpResult result)
{
    // Every failure of the transfer becomes the port-not-opened code.
    return result == EFtpResult::Ok ? RZ_OK : RZ_PORT_NOT_OPENED;
}

int CExportResults::FromFirmwareUpdate(EFirmwareUpdateResult result)
{
    switch (result) {
    case EFirmwareUpdateResult::Ok:
        return RZ_OK;
    case EFirmwareUpdateResult::PortNotOpened:
        return RZ_PORT_NOT_OPENED;
    case EFirmwareUpdateResult::FileError:
        return RZ_READER_FAILED;
    case EFirmwareUpdateResult::KeyOrDecrypt:
        return RZ_REPLY_WRONG;
    case EFirmwareUpdateResult::BlockRefused:
        return RZ_CANCELLED;
    }
    // Any other value is reported the same as a refused block (-5).
    return RZ_CANCELLED;
}
