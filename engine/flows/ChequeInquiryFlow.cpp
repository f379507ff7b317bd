#include "engine/flows/ChequeInquiryFlow.h"

#include "engine/flows/HostExportField.h"
#include "engine/host/HostTrade.h"

int CChequeInquiryFlow::Run(char* result, const char* hostIp, std::int32_t hostPort, const char* termId,
                            const char* mchData, const char* bill1, const char* bill2, const char* bill3,
                            const char* bill4, const char* bill5, const char* bill6, const char* bill7)
{
    if (result == nullptr)
        return -1;
    CHostMessageBuilder::SCheque in;
    in.termId = CHostExportField::View(termId, 10);
    in.mchData = CHostExportField::View(mchData, 20);
    in.field1 = CHostExportField::Raw(bill1, 1);
    in.field2 = CHostExportField::View(bill2, 8);
    in.field3 = CHostExportField::View(bill3, 6);
    in.field4 = CHostExportField::View(bill4, 2);
    in.field5 = CHostExportField::View(bill5, 8);
    in.field6 = CHostExportField::View(bill6, 6);
    in.field7 = CHostExportField::View(bill7, 14);

    m_hostTrade.SetServer(hostIp, hostPort);
    return m_hostTrade.InquireCheque(result, in);
}
