/*
 * Builds an SCashICRequest from the cash IC export's raw arguments. The arguments shared with the
 * other flows go through TakeCommon; the rest are each read as a view no wider than that field's
 * fixed width.
 */
#include "engine/flows/CashICRequest.h"

#include "engine/flows/FlowArgument.h"

SCashICRequest SCashICRequest::FromExport(int readerPort, int padPort, const char* hostIp, int hostPort,
                                          const char* tradeCode, const char* inputMode, const char* termId,
                                          const char* mchData, const char* cashOption1, const char* cashOption2,
                                          const char* amount, const char* serviceCharge, const char* tax,
                                          const char* taxFree, const char* orgTradeDate, const char* orgTradeNo)
{
    using A = CFlowArgument;
    // Its fields are std::string_view, so the request owns none of its text. It can only be used
    // while the memory they view is still alive.
    SCashICRequest request;
    request.TakeCommon(readerPort, padPort, hostIp, hostPort, tradeCode, inputMode, termId, mchData);
    request.cashOption1 = A::Text(cashOption1, 1);
    request.cashOption2 = A::Text(cashOption2, 1);
    request.amount = A::Text(amount, 12);
    request.serviceCharge = A::Text(serviceCharge, 9);
    request.tax = A::Text(tax, 9);
    request.taxFree = A::Text(taxFree, 9);
    request.orgTradeDate = A::Text(orgTradeDate, 8);
    request.orgTradeNo = A::Text(orgTradeNo, 13);
    return request;
}
