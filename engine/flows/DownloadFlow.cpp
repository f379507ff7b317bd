#include "engine/flows/DownloadFlow.h"

#include "engine/flows/ExportResults.h"
#include "engine/flows/HostExportField.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostTrade.h"
#include "platform/WipedBuffer.h"

#include <cstring>

int CDownloadFlow::Run(char* result, const char* hostIp, std::int32_t hostPort, const char* termId,
                       const char* mchData, const char* downField1, const char* downField2, const char* downField3)
{
    if (result == nullptr)
        return CExportResults::FromHost(EHostResult::Failed);
    // Each argument is as wide as the request field it goes into.
    constexpr const CWireLayout& request = CHostMessageLayouts::kDownloadRequest;
    CHostMessageBuilder::SDownload in;
    in.header.tradeType = "T1";
    in.header.termId = CHostExportField::View(termId, request.At("TermID"));
    in.header.mchData = CHostExportField::View(mchData, request.At("MchData"));
    in.downField1 = CHostExportField::View(downField1, request.At("DownField1"));
    in.downField2 = CHostExportField::View(downField2, request.At("DownField2"));
    in.downField3 = CHostExportField::View(downField3, request.At("DownField3"));

    // The answer carries the working keys. It is received here and reaches the caller only
    // when the trade went through; a failed one leaves the caller's record as it was.
    CWipedBuffer<CHostMessageLayouts::kDownloadResponseLength> answer;
    m_hostTrade.SetServer(hostIp, hostPort);
    const EHostResult host = m_hostTrade.Download(answer.data(), in);
    if (host == EHostResult::Ok)
        std::memcpy(result, answer.data(), answer.size());
    return CExportResults::FromHost(host);
}
