#pragma once
#include "engine/api/RoderOZ.h"

// The agent's call table of the engine, in ordinal order (1 to 12). The program fills it
// from the linked library; tests put recording fakes behind the same table.
struct CEngineCalls {
    decltype(&::AuthICRequest) authICRequest = nullptr;       // 1
    decltype(&::RequestSelfScr) requestSelfScr = nullptr;     // 2
    decltype(&::RequestInfo) requestInfo = nullptr;           // 3
    decltype(&::VerifyRequest) verifyRequest = nullptr;       // 4
    decltype(&::DownLoadRequest) downLoadRequest = nullptr;   // 5
    decltype(&::ScrViewRequest) scrViewRequest = nullptr;     // 6
    decltype(&::CardAccept) cardAccept = nullptr;             // 7
    decltype(&::RequestCardState) requestCardState = nullptr; // 8
    decltype(&::CardEject) cardEject = nullptr;               // 9
    decltype(&::Firmware) firmware = nullptr;                 // 10
    decltype(&::BillRequest) billRequest = nullptr;           // 11
    decltype(&::CashICRequest) cashICRequest = nullptr;       // 12

    // The engine this program was linked with.
    static CEngineCalls Linked();
};
