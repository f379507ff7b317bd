#pragma once
#include <cstddef>

#include "wire/JoinFields.h"
#include "wire/WireLayout.h"

// The field tables of every host message: one table per request and per response,
// each beginning with the common 65-byte header and ending with the carriage return.
// They are constant expressions: code that names a field while compiling resolves it
// with At(), so a misspelt name fails the build.
//
// Header field names (requests and responses): "ApprVer", "SvcType", "TrdType",
// "SndType", "TermID", "TrdDate", "TrdNo", "MchData", "AnsCode"; the last field of
// every message is "End" (0x0D). The response names are those the host uses ("AuNo",
// "Message", ...).
//
// Request tables: Prepare() writes "A1", "S", "0000000001", the constants of the body
// and the final 0x0D; CHostMessageBuilder writes the rest.
// Response tables: Prepare()/Compose() write "A1", "R" and 0x0D, so a stand-in host can
// build a complete response from named values:
//     CHostMessageLayouts::kApprovalResponse.Compose({{"TrdType", "F1"}, {"AnsCode", "0000"}, {"AuNo", "12345678"}});
class CHostMessageLayouts {
    // Fill kinds, short enough for the tables to read as tables.
    static constexpr EWireFill L = EWireFill::Left;
    static constexpr EWireFill R = EWireFill::Right;
    static constexpr EWireFill Z = EWireFill::Zero;
    static constexpr EWireFill W = EWireFill::Raw;
    static constexpr EWireFill F = EWireFill::Fixed;
    static constexpr EWireFill B = EWireFill::Blank;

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

    // The 65-byte header alone, request and response flavour.
    static constexpr SWireField kRequestHeaderFields[] = {
        {"ApprVer", 0, 2, F, "A1"},
        {"SvcType", 2, 2, L},
        {"TrdType", 4, 2, R},
        {"SndType", 6, 1, F, "S"},
        {"TermID", 7, 10, R},
        {"TrdDate", 17, 14, L},
        {"TrdNo", 31, 10, F, "0000000001"},
        {"MchData", 41, 20, L},
        {"AnsCode", 61, 4, B},
    };
    static constexpr CWireLayout kRequestHeader{"request header", kHeaderLength, kRequestHeaderFields};

    static constexpr SWireField kResponseHeaderFields[] = {
        {"ApprVer", 0, 2, F, "A1"},
        {"SvcType", 2, 2, L},
        {"TrdType", 4, 2, L},
        {"SndType", 6, 1, F, "R"},
        {"TermID", 7, 10, R},
        {"TrdDate", 17, 14, L},
        {"TrdNo", 31, 10, L},
        {"MchData", 41, 20, L},
        {"AnsCode", 61, 4, L},
    };
    static constexpr CWireLayout kResponseHeader{"response header", kHeaderLength, kResponseHeaderFields};

    // ---- terminal download ----
    static constexpr auto kDownloadRequestFields = JoinFields(kRequestHeaderFields, {
        {"DownField1", 65, 5, W},
        {"DownField2", 70, 20, L},
        {"DownField3", 90, 10, L},
        {"End", 100, 1, F, "\r"},
    });
    static constexpr CWireLayout kDownloadRequest{"download request", kDownloadRequestLength, kDownloadRequestFields};

    static constexpr auto kDownloadResponseFields = JoinFields(kResponseHeaderFields, {
        {"Serial", 65, 20, L},
        {"MsgA01", 85, 40, L},
        {"SftVer", 125, 5, L},
        {"ShpNm", 130, 40, L},
        {"BsnNo", 170, 10, L},
        {"PreNm", 180, 20, L},
        {"ShpAdr", 200, 50, L},
        {"ShpTel", 250, 15, L},
        {"EsnNo", 265, 15, L},
        {"WrkIdx", 280, 2, L},
        {"WrkKey", 282, 16, L},
        {"WrkMst", 298, 16, L},
        {"PtcNm1", 314, 14, L},
        {"PtcNm2", 328, 14, L},
        {"PtcNm3", 342, 14, L},
        {"PtcNm4", 356, 14, L},
        {"PtcNm5", 370, 14, L},
        {"PtcNm6", 384, 14, L},
        {"PtcNm7", 398, 14, L},
        {"PtcNm8", 412, 14, L},
        {"PtcNm9", 426, 14, L},
        {"PtcNm10", 440, 14, L},
        {"PtcNm11", 454, 14, L},
        {"PtcNm12", 468, 14, L},
        {"PtcNm13", 482, 14, L},
        {"PtcNm14", 496, 14, L},
        {"PtcNm15", 510, 14, L},
        {"PtcNm16", 524, 14, L},
        {"PtcNm17", 538, 14, L},
        {"PtcNm18", 552, 14, L},
        {"PtcNm19", 566, 14, L},
        {"PtcNm20", 580, 14, L},
        {"End", 594, 1, F, "\r"},
    });
    static constexpr CWireLayout kDownloadResponse{"download response", kDownloadResponseLength,
                                                   kDownloadResponseFields};

    // ---- approval (IC credit, cash receipt, point) and automatic cancel ----
    static constexpr auto kApprovalRequestFields = JoinFields(kRequestHeaderFields, {
        {"CertNo", 65, 32, L},          // reader identification block (card block 1)
        {"Bin", 97, 6, W},              // first six characters of the card number text
        {"Filler103", 103, 34, B},
        {"KeySn", 137, 10, W},          // card block 3 packed into bytes
        {"EncData", 147, 96, L},        // card block 4 as hexadecimal text
        {"EntryMode", 243, 1, L},
        {"Installment", 244, 2, Z},
        {"Amount", 246, 12, Z},
        {"ServiceCharge", 258, 9, Z},
        {"Tax", 267, 9, Z},
        {"Currency", 276, 3, F, "410"},
        {"Mark279", 279, 2, F, "AA"},
        {"PinBlock", 281, 16, W},       // card block 10
        {"Filler297", 297, 82, B},
        {"OrgAuNo", 379, 12, L},        // approval number of the trade being cancelled
        {"OrgTradeDate", 391, 8, L},    // approval date of the trade being cancelled
        {"Extra4", 399, 2, L},
        {"Filler401", 401, 44, B},
        {"CancelReason", 445, 1, L},
        {"Mark446", 446, 2, F, "01"},
        {"Filler448", 448, 11, B},
        {"SignKey", 459, 16, W},        // card block 9
        {"SignFlag", 475, 1, L},
        {"SignLength", 476, 4, L},
        {"SignData", 480, 1086, W},
        {"Filler1566", 1566, 177, B},
        {"TaxFree", 1743, 9, Z},
        {"EmvData", 1752, 408, L},      // card block 5 as hexadecimal text
        {"CardResult", 2160, 2, W},
        {"OptionFlagA", 2162, 1, L},
        {"OptionA1", 2163, 8, W},
        {"OptionA2", 2171, 12, W},
        {"OptionA3", 2183, 37, W},
        {"OptionFlagB", 2220, 1, L},
        {"OptionB1", 2221, 10, W},
        {"OptionB2", 2231, 7, W},
        {"OptionFlagC", 2238, 1, L},
        {"OptionC1", 2239, 6, W},
        {"OptionC2", 2245, 1, W},
        {"OptionC3", 2246, 8, W},
        {"CashReceiptOption", 2254, 1, W},
        {"Extra1", 2255, 1, W},
        {"Extra2", 2256, 2, W},
        {"Extra3", 2258, 2, W},
        {"Filler2260", 2260, 44, B},
        {"End", 2304, 1, F, "\r"},
    });
    static constexpr CWireLayout kApprovalRequest{"approval request", kApprovalRequestLength, kApprovalRequestFields};

    static constexpr auto kApprovalResponseFields = JoinFields(kResponseHeaderFields, {
        {"TradeNo", 65, 12, L},
        {"AuNo", 77, 12, L},
        {"TradeDate", 89, 14, L},
        {"Unused103", 103, 2, L},
        {"Message", 105, 32, L},
        {"CardKind", 137, 12, L},
        {"OrdCd", 149, 4, L},
        {"OrdNm", 153, 12, L},
        {"InpCd", 165, 4, L},
        {"InpNm", 169, 8, L},
        {"MchNo", 177, 16, L},
        {"Unused193", 193, 18, L},
        {"PtCardCd", 211, 2, L},
        {"PtCardNm", 213, 8, L},
        {"JukPoint", 221, 9, L},
        {"GayPoint", 230, 9, L},
        {"NujPoint", 239, 9, L},
        {"SaleRate", 248, 9, L},
        {"PtAuNo", 257, 20, L},
        {"PtMchNo", 277, 15, L},
        {"PtAnswerCd", 292, 4, L},
        {"PtMessage", 296, 48, L},
        {"DDCYN", 344, 1, L},
        {"EDIYN", 345, 1, L},
        {"CardType", 346, 1, L},
        {"Unused347", 347, 140, L},
        {"TrdKey", 487, 12, L},
        {"IssuerData", 499, 596, W},    // handed to the card after an approval
        {"Unused1095", 1095, 172, L},
        {"KeyRenewal", 1267, 2, L},
        {"Filler", 1269, 50, L},
        {"End", 1319, 1, F, "\r"},
    });
    static constexpr CWireLayout kApprovalResponse{"approval response", kApprovalResponseLength,
                                                   kApprovalResponseFields};

    // ---- cash IC ----
    static constexpr auto kCashRequestFields = JoinFields(kRequestHeaderFields, {
        {"CardField", 65, 30, L},
        {"Amount", 95, 12, Z},
        {"ServiceCharge", 107, 9, Z},
        {"Tax", 116, 9, Z},
        {"TaxFree", 125, 9, Z},
        {"CashCode", 134, 4, Z},
        {"EncData", 138, 151, L},
        {"CashOption1", 289, 2, Z},
        {"CashOption2", 291, 1, L},
        {"Filler292", 292, 1, B},
        {"OrgTradeDate", 293, 8, L},
        {"OrgTradeNo", 301, 13, L},
        {"Filler314", 314, 50, B},
        {"End", 364, 1, F, "\r"},
    });
    static constexpr CWireLayout kCashRequest{"cash IC request", kCashRequestLength, kCashRequestFields};

    static constexpr auto kCashResponseFields = JoinFields(kResponseHeaderFields, {
        {"Unused65", 65, 192, L},
        {"AccountData", 257, 32, L},    // account list for the reader's account selection
        {"Unused289", 289, 18, L},
        {"End", 307, 1, F, "\r"},
    });
    static constexpr CWireLayout kCashResponse{"cash IC response", kCashResponseLength, kCashResponseFields};

    // ---- key renewal ----
    static constexpr auto kKeyRenewalRequestFields = JoinFields(kRequestHeaderFields, {
        {"CertNo", 65, 32, L},
        {"KeyRenewalData", 97, 256, L},
        {"Filler353", 353, 50, B},
        {"End", 403, 1, F, "\r"},
    });
    static constexpr CWireLayout kKeyRenewalRequest{"key renewal request", kKeyRenewalRequestLength,
                                                    kKeyRenewalRequestFields};

    static constexpr auto kKeyRenewalResponseFields = JoinFields(kResponseHeaderFields, {
        {"Unused65", 65, 32, L},
        {"KeyData", 97, 96, L},         // for the reader, 48 bytes as hexadecimal text
        {"Message", 193, 32, L},
        {"Unused225", 225, 50, L},
        {"End", 275, 1, F, "\r"},
    });
    static constexpr CWireLayout kKeyRenewalResponse{"key renewal response", kKeyRenewalResponseLength,
                                                     kKeyRenewalResponseFields};

    // ---- TMS (firmware information) ----
    static constexpr auto kTmsRequestFields = JoinFields(kRequestHeaderFields, {
        {"CertNo", 65, 32, L},
        {"UpdateBlock1", 97, 10, L},
        {"UpdateValue", 107, 4, L},
        {"UpdateData", 111, 256, L},
        {"UpdateBlock2", 367, 10, L},
        {"Filler377", 377, 40, B},
        {"End", 417, 1, F, "\r"},
    });
    static constexpr CWireLayout kTmsRequest{"TMS request", kTmsRequestLength, kTmsRequestFields};

    static constexpr auto kTmsResponseFields = JoinFields(kResponseHeaderFields, {
        {"CertNo", 65, 32, L},          // new identification block
        {"ReaderInfo", 97, 10, L},
        {"Message", 107, 80, L},
        {"ReaderData", 187, 96, L},
        {"Unused283", 283, 265, L},
        {"FtpAddress", 548, 80, L},
        {"FtpPort", 628, 5, L},
        {"FtpUser", 633, 16, L},
        {"FtpPassword", 649, 16, L},
        {"Unused665", 665, 85, L},
        {"FileName", 750, 256, L},
        {"Unused1006", 1006, 15, L},
        {"ReaderData2", 1021, 64, L},
        {"ReaderData3", 1085, 32, L},
        {"End", 1117, 1, F, "\r"},
    });
    static constexpr CWireLayout kTmsResponse{"TMS response", kTmsResponseLength, kTmsResponseFields};

    // ---- cheque inquiry ----
    static constexpr auto kChequeRequestFields = JoinFields(kRequestHeaderFields, {
        {"Cheque1", 65, 1, W},
        {"Cheque2", 66, 8, L},
        {"Cheque3", 74, 6, L},
        {"Cheque4", 80, 2, L},
        {"Cheque5", 82, 8, Z},          // amount
        {"Cheque6", 90, 6, L},          // right after the 8-digit amount (never over it)
        {"Cheque7", 96, 14, L},
        {"Filler110", 110, 64, B},
        {"End", 174, 1, F, "\r"},
    });
    static constexpr CWireLayout kChequeRequest{"cheque request", kChequeRequestLength, kChequeRequestFields};

    static constexpr auto kChequeResponseFields = JoinFields(kResponseHeaderFields, {
        {"Unused65", 65, 109, L},
        {"End", 174, 1, F, "\r"},
    });
    static constexpr CWireLayout kChequeResponse{"cheque response", kChequeResponseLength, kChequeResponseFields};
};

static_assert(CHostMessageLayouts::kRequestHeader.IsTiled());
static_assert(CHostMessageLayouts::kResponseHeader.IsTiled());
static_assert(CHostMessageLayouts::kDownloadRequest.IsTiled());
static_assert(CHostMessageLayouts::kDownloadResponse.IsTiled());
static_assert(CHostMessageLayouts::kApprovalRequest.IsTiled());
static_assert(CHostMessageLayouts::kApprovalResponse.IsTiled());
static_assert(CHostMessageLayouts::kCashRequest.IsTiled());
static_assert(CHostMessageLayouts::kCashResponse.IsTiled());
static_assert(CHostMessageLayouts::kKeyRenewalRequest.IsTiled());
static_assert(CHostMessageLayouts::kKeyRenewalResponse.IsTiled());
static_assert(CHostMessageLayouts::kTmsRequest.IsTiled());
static_assert(CHostMessageLayouts::kTmsResponse.IsTiled());
static_assert(CHostMessageLayouts::kChequeRequest.IsTiled());
static_assert(CHostMessageLayouts::kChequeResponse.IsTiled());
