#pragma once
#include <string_view>

// The arguments of a cash IC (debit) trade as the export received them, each text field
// read up to its width or an earlier zero byte.
struct SCashICRequest {
    int readerPort = 0;
    int padPort = 0;
    const char* hostIp = nullptr;
    int hostPort = 0;
    std::string_view tradeCode;     // 2: "F3" to "F7"
    std::string_view inputMode;     // 1: "0" card dialogue, "1" card ready or refused, other: read only
    std::string_view termId;        // 10
    std::string_view mchData;       // 20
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
