/*
 * Runs the cheque inquiry export. It turns the caller's C strings into views sized by the cheque
 * request layout, fills a CHostMessageBuilder::SCheque, and hands it to the injected CHostTrade
 * after pointing it at the given server. Every way out returns the host layer's own code,
 * unmapped, including the null-result case.
 */
#include "engine/flows/ChequeInquiryFlow.h"

#include "engine/flows/ExportResults.h"
#include "engine/flows/HostExportField.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostTrade.h"

int CChequeInquiryFlow::Run(char* result, const char* hostIp, std::int32_t hostPort, const char* termId,
                            const char* mchData, const char* bill1, const char* bill2, const char* bill3,
                            const char* bill4, const char* bill5, const char* bill6, const char* bill7)
{
    // With nowhere to write the answer, nothing is sent, and the same unmapped failure code the
    // host layer would give is returned.
    if (result == nullptr)
        return CExportResults::FromHostUnmapped(EHostResult::Failed);
    // Each argument is as wide as the request field it goes into; the first is taken raw.
    constexpr const CWireLayout& request = CHostMessageLayouts::kChequeRequest;
    // The widths come from the request layout, so an argument longer than its field is cut at the
    // field's width.
    CHostMessageBuilder::SCheque in;
    in.termId = CHostExportField::View(termId, request.At("TermID"));
    in.mchData = CHostExportField::View(mchData, request.At("MchData"));
    in.field1 = CHostExportField::Raw(bill1, request.At("Cheque1"));
    in.field2 = CHostExportField::View(bill2, request.At("Cheque2"));
    in.field3 = CHostExportField::View(bill3, request.At("Cheque3"));
    in.field4 = CHostExportField::View(bill4, request.At("Cheque4"));
    in.field5 = CHostExportField::View(bill5, request.At("Cheque5"));
    in.field6 = CHostExportField::View(bill6, request.At("Cheque6"));
    in.field7 = CHostExportField::View(bill7, request.At("Cheque7"));

    // The server is set on every call, because the host transaction object is shared through a
    // reference rather than owned by this flow.
    m_hostTrade.SetServer(hostIp, hostPort);
    return CExportResults::FromHostUnmapped(m_hostTrade.InquireCheque(result, in));
}
