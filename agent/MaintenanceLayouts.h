#pragma once
#include "agent/PosLayouts.h"
#include "wire/JoinFields.h"
#include "wire/WireLayout.h"

// The engine records the maintenance operations read: each starts with the 61-byte
// header and the answer code ("0000" accepted). Offsets from the record's first byte.
class CMaintenanceLayouts {
public:
    // The terminal download's record (the engine's 595-byte buffer ends in the host's
    // carriage return after it).
    static constexpr auto kDownloadRecordFields = JoinFields(CPosLayouts::kReplyHeaderFields, {
        {"Serial", 65, 20},
        {.name = "MsgA01", .offset = 85, .width = 40, .label = "host message"},
        {"SftVer", 125, 5},
        {.name = "ShpNm", .offset = 130, .width = 40, .label = "merchant name"},
        {.name = "BsnNo", .offset = 170, .width = 10, .label = "business registration number"},
        {.name = "PreNm", .offset = 180, .width = 20, .label = "representative"},
        {.name = "ShpAdr", .offset = 200, .width = 50, .label = "address"},
        {.name = "ShpTel", .offset = 250, .width = 15, .label = "telephone"},
        {"EsnNo", 265, 15},
        {"WrkIdx", 280, 2},
        {.name = "WrkKey", .offset = 282, .width = 16, .label = "working key"},
        {.name = "WrkMst", .offset = 298, .width = 16, .label = "working master key"},
        {.name = "PtcNm", .offset = 314, .width = 280, .label = "partner names PtcNm1 to PtcNm20, 14 bytes each"},
    });
    static constexpr CWireLayout kDownloadRecord{"download record", 594, kDownloadRecordFields};
    static constexpr std::size_t kDownloadBufferSize = 595;

    // Key renewal: the header and a 32-byte message.
    static constexpr auto kKeyRenewalReplyFields = JoinFields(CPosLayouts::kReplyHeaderFields, {
        {"Message", 65, 32},
    });
    static constexpr CWireLayout kKeyRenewalReply{"key renewal reply", 97, kKeyRenewalReplyFields};

    // Reader upgrade: the engine writes only the answer code and an 80-byte message; the
    // rest of its 145-byte buffer keeps what the caller put there.
    static constexpr auto kUpgradeReplyFields = JoinFields(CPosLayouts::kReplyHeaderFields, {
        {"Message", 65, 80},
    });
    static constexpr CWireLayout kUpgradeReply{"reader upgrade reply", 145, kUpgradeReplyFields};
};

static_assert(CMaintenanceLayouts::kDownloadRecord.IsTiled());
static_assert(CMaintenanceLayouts::kKeyRenewalReply.IsTiled());
static_assert(CMaintenanceLayouts::kUpgradeReply.IsTiled());
