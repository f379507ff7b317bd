#include "engine/flows/DownloadFlow.h"

#include "engine/flows/HostExportField.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostTrade.h"
#include "platform/WipedBuffer.h"

#include <cstring>

int CDownloadFlow::Run(char* result, const char* hostIp, std::int32_t hostPort, const char* termId,
                       const char* mchData, const char* downField1, const char* downField2, const char* downField3)
{
    if (result == nullptr)
        return -101;
    CHostMessageBuilder::SDownload in;
    in.header.tradeType = "T1";
    in.header.termId = CHostExportField::View(termId, 10);
    in.header.mchData = CHostExportField::View(mchData, 20);
    in.downField1 = CHostExportField::View(downField1, 5);
    in.downField2 = CHostExportField::View(downField2, 20);
    in.downField3 = CHostExportField::View(downField3, 10);

    // The answer carries the working keys. It is received here and reaches the caller only
    // when the trade went through; a failed one leaves the caller's record as it was.
    CWipedBuffer<CHostMessageLayouts::kDownloadResponseLength> answer;
    m_hostTrade.SetServer(hostIp, hostPort);
    const int rc = m_hostTrade.Download(answer.data(), in);
    if (rc == -1)
        return -101;
    if (rc == -2)
        return -102;
    std::memcpy(result, answer.data(), answer.size());
    return rc;
}
