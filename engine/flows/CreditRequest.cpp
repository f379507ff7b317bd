/*
 * Builds an SCreditRequest from the credit export's raw arguments, which arrive in the export's
 * order. TakeCommon takes the connection and trade arguments shared with the other flows. Each
 * credit text argument is then read as a view no wider than its fixed width, while signFile is
 * read up to its terminating zero. The two int arguments are copied as they are.
 */
#include "engine/flows/CreditRequest.h"

#include "engine/flows/FlowArgument.h"

SCreditRequest SCreditRequest::FromExport(int readerPort, int padPort, const char* hostIp, int hostPort,
                                          const char* tradeCode, const char* inputMode, const char* termId,
                                          const char* mchData, const char* entryMode, const char* installment,
                                          const char* amount, const char* serviceCharge, const char* tax,
                                          const char* taxFree, const char* orgAuNo, const char* orgTradeDate,
                                          const char* receiptKind, const char* customerNo, const char* extra1,
                                          const char* extra2, const char* extra3, const char* extra4,
                                          const char* signFile, int touchSign, int noCvmLimit)
{
    using A = CFlowArgument;
    // Its fields are std::string_view, so the request owns none of its text. CCreditFlow keeps a
    // reference to it, so the request and the memory its views point into must outlive the flow.
    SCreditRequest request;
    request.TakeCommon(readerPort, padPort, hostIp, hostPort, tradeCode, inputMode, termId, mchData);
    request.entryMode = A::Text(entryMode, 1);
    request.installment = A::Text(installment, 2);
    request.amount = A::Text(amount, 12);
    request.serviceCharge = A::Text(serviceCharge, 9);
    request.tax = A::Text(tax, 9);
    request.taxFree = A::Text(taxFree, 9);
    request.orgAuNo = A::Text(orgAuNo, 12);
    request.orgTradeDate = A::Text(orgTradeDate, 8);
    request.receiptKind = A::Text(receiptKind, 1);
    request.customerNo = A::Text(customerNo, 13);
    request.extra1 = A::Text(extra1, 1);
    request.extra2 = A::Text(extra2, 1);
    request.extra3 = A::Text(extra3, 1);
    request.extra4 = A::Text(extra4, 1);
    // The bitmap path has no fixed width, so it is read up to its terminating zero.
    request.signFile = A::Terminated(signFile);
    request.touchSign = touchSign;
    // CCreditFlow compares the total against this with a strict "greater than", so a total equal
    // to the limit takes no signature.
    request.noCvmLimit = noCvmLimit;
    return request;
}
