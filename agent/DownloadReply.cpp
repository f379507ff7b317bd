/*
 * Fills the engine record with spaces, then a terminating zero.
 */
#include "agent/DownloadReply.h"

#include <cstring>

void CDownloadReply::Prepare()
{
    std::memset(record, ' ', CMaintenanceLayouts::kDownloadBufferSize);
    record[CMaintenanceLayouts::kDownloadBufferSize] = '\0';
}
