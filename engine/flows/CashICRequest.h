#pragma once
#include "engine/flows/FlowRequest.h"

#include <string_view>

// The arguments of a cash IC (debit) trade as the export received them, each text field
// read up to its width or an earlier zero byte. Trade codes "F3" to "F7"; input mode "0"
// answers the card's questions, "1" takes only a ready card, any other reads only.
struct SCashICRequest : SFlowRequest {
    std::string_view cashOption1;   // 1, also the card read's option character
    std::string_view cashOption2;   // 1
    std::string_view amount;        // 12
    std::string_view serviceCharge; // 9
    std::string_view tax;           // 9
    std::string_view taxFree;       // 9
    std::string_view orgTradeDate;  // 8
    std::string_view orgTradeNo;    // 13

    // The export's arguments in their order.
    static SCashICRequest FromExport(int readerPort, int padPort, const char* hostIp, int hostPort,
                                     const char* tradeCode, const char* inputMode, const char* termId,
                                     const char* mchData, const char* cashOption1, const char* cashOption2,
                                     const char* amount, const char* serviceCharge, const char* tax,
                                     const char* taxFree, const char* orgTradeDate, const char* orgTradeNo);
};
