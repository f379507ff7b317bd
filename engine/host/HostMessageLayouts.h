#pragma once
#include <cstddef>

#include "engine/host/MessageLayout.h"

// The field tables of every host message: one table per request and per response,
// each beginning with the common 65-byte header and ending with the carriage return.
//
// Header field names (requests and responses): "ApprVer", "SvcType", "TrdType",
// "SndType", "TermID", "TrdDate", "TrdNo", "MchData", "AnsCode"; the last field of
// every message is "End" (0x0D). Body field names are listed in HostMessageLayouts.cpp
// next to their offsets; the response names are those the host uses ("AuNo",
// "Message", ...).
//
// Request tables: Prepare() writes "A1", "S", "0000000001", the constants of the body
// and the final 0x0D; CHostMessageBuilder writes the rest.
// Response tables: Prepare()/Compose() write "A1", "R" and 0x0D, so a stand-in host can
// build a complete response from named values:
//     CHostMessageLayouts::ApprovalResponse().Compose({{"TrdType", "F1"}, {"AnsCode", "0000"}, {"AuNo", "12345678"}});
class CHostMessageLayouts {
public:
    static constexpr std::size_t kHeaderLength = 65;

    static constexpr std::size_t kDownloadRequestLength = 101;
    static constexpr std::size_t kDownloadResponseLength = 595;
    static constexpr std::size_t kApprovalRequestLength = 2305;
    static constexpr std::size_t kApprovalResponseLength = 1320;
    static constexpr std::size_t kCashRequestLength = 365;
    static constexpr std::size_t kCashResponseLength = 308;
    static constexpr std::size_t kKeyRenewalRequestLength = 404;
    static constexpr std::size_t kKeyRenewalResponseLength = 276;
    static constexpr std::size_t kTmsRequestLength = 418;
    static constexpr std::size_t kTmsResponseLength = 1118;
    static constexpr std::size_t kChequeRequestLength = 175;
    static constexpr std::size_t kChequeResponseLength = 175;

    // The 65-byte header alone (request and response flavour).
    static const CMessageLayout& RequestHeader();
    static const CMessageLayout& ResponseHeader();

    static const CMessageLayout& DownloadRequest();
    static const CMessageLayout& DownloadResponse();
    static const CMessageLayout& ApprovalRequest();
    static const CMessageLayout& ApprovalResponse();
    static const CMessageLayout& CashRequest();
    static const CMessageLayout& CashResponse();
    static const CMessageLayout& KeyRenewalRequest();
    static const CMessageLayout& KeyRenewalResponse();
    static const CMessageLayout& TmsRequest();
    static const CMessageLayout& TmsResponse();
    static const CMessageLayout& ChequeRequest();
    static const CMessageLayout& ChequeResponse();
};
