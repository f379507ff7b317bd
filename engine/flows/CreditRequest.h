#pragma once
#include "engine/flows/FlowRequest.h"

#include <string_view>

// The arguments of an IC credit, cash-receipt or point trade as the export received them,
// each text field read up to its width or an earlier zero byte. Trade codes "F1", "F2",
// "H3", "H4", "P1"; other codes go out unchanged. Input modes "0" to "3".
struct SCreditRequest : SFlowRequest {
    std::string_view entryMode;     // 1
    std::string_view installment;   // 2
    std::string_view amount;        // 12
    std::string_view serviceCharge; // 9
    std::string_view tax;           // 9
    std::string_view taxFree;       // 9
    std::string_view orgAuNo;       // 12, cancellations
    std::string_view orgTradeDate;  // 8, cancellations
    std::string_view receiptKind;   // 1, cash receipts; "3" reads in mode "09"
    std::string_view customerNo;    // 13, typed at the POS; blank first byte: none
    std::string_view extra1, extra2, extra3, extra4; // 1 each, passed to the host
    std::string_view signFile;      // the signature bitmap file
    int touchSign = 0;              // 1: sign on the screen when there is no pad
    int noCvmLimit = 0;             // won up to which no signature is taken

    // The export's arguments in their order (the unused 25th left out).
    static SCreditRequest FromExport(int readerPort, int padPort, const char* hostIp, int hostPort,
                                     const char* tradeCode, const char* inputMode, const char* termId,
                                     const char* mchData, const char* entryMode, const char* installment,
                                     const char* amount, const char* serviceCharge, const char* tax,
                                     const char* taxFree, const char* orgAuNo, const char* orgTradeDate,
                                     const char* receiptKind, const char* customerNo, const char* extra1,
                                     const char* extra2, const char* extra3, const char* extra4,
                                     const char* signFile, int touchSign, int noCvmLimit);
};
