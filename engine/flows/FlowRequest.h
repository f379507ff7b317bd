#pragma once
#include "engine/flows/FlowArgument.h"

#include <string_view>

// What the requests of both payment flows start with: the reader and pad ports, the
// host, the trade code, how the card is read, the terminal and the merchant data.
struct SFlowRequest {
    int readerPort = 0;
    int padPort = 0;                // 0 or less: no customer pad
    const char* hostIp = nullptr;
    int hostPort = 0;
    std::string_view tradeCode;     // 2
    std::string_view inputMode;     // 1
    std::string_view termId;        // 10
    std::string_view mchData;       // 20

protected:
    // The first eight arguments of both payment exports, in their order.
    void TakeCommon(int reader, int pad, const char* ip, int port, const char* trade, const char* input,
                    const char* terminal, const char* merchant)
    {
        readerPort = reader;
        padPort = pad;
        hostIp = ip;
        hostPort = port;
        tradeCode = CFlowArgument::Text(trade, 2);
        inputMode = CFlowArgument::Text(input, 1);
        termId = CFlowArgument::Text(terminal, 10);
        mchData = CFlowArgument::Text(merchant, 20);
    }
};
