/* The engine's whole outside surface: twelve synchronous calls.
 *
 * Text arguments point at fixed-width CP949 fields that need not be terminated; a
 * field of width n is read as n bytes or up to an earlier zero byte. Output records are
 * caller-owned buffers of the stated size, filled with spaces by the caller; the engine
 * writes fixed-width fields at fixed offsets and never a terminator. Results: 0 success,
 * negative failure (see RZ_* below). No call throws.
 *
 * Ordinals (the order of the call table; the names are exported as well):
 *   1 AuthICRequest     2 RequestSelfScr    3 RequestInfo       4 VerifyRequest
 *   5 DownLoadRequest   6 ScrViewRequest    7 CardAccept        8 RequestCardState
 *   9 CardEject        10 Firmware         11 BillRequest      12 CashICRequest
 *
 * The home platform called these with the callee-pops convention; on this platform the
 * system's normal C calling convention is used.
 */
#ifndef RODEROZ_H
#define RODEROZ_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(RZ_BUILDING_ENGINE)
#define RZ_EXPORT __attribute__((visibility("default")))
#else
#define RZ_EXPORT
#endif

enum {
    RZ_OK = 0,
    RZ_PORT_NOT_OPENED = -1,      /* reader or pad port did not open */
    RZ_READER_FAILED = -2,        /* reader initialisation or command failed */
    RZ_NOT_SENT = -3,             /* request not sent; empty certification number */
    RZ_REPLY_WRONG = -4,          /* reader reply missing or wrong */
    RZ_CANCELLED = -5,            /* customer or operator cancelled */
    RZ_SELF_CHECK_FAILED = -7,    /* reader self-protection check failed */
    RZ_CARD_REFUSED = -8,         /* card unusable for this trade, or PIN tries exhausted */
    RZ_HOST_ERROR = -101,         /* host request error */
    RZ_HOST_TIMEOUT = -102        /* host exchange failed or timed out */
};

/* 1: result char[432] out. Arguments 6 to 23 are fixed-width fields (widths 2,1,10,20,1,2,12,9,9,9,12,8,1,13,1,1,1,1). */
RZ_EXPORT int32_t AuthICRequest(char* result, int32_t readerPort, int32_t padPort, const char* hostIp, int32_t hostPort,
                                const char* tradeCode, const char* inputMode, const char* termId, const char* mchData,
                                const char* entryMode, const char* installment, const char* amount,
                                const char* serviceCharge, const char* tax, const char* taxFree, const char* orgAuNo,
                                const char* orgTradeDate, const char* receiptKind, const char* customerNo,
                                const char* extra1, const char* extra2, const char* extra3, const char* extra4,
                                const char* signFile, const void* unused, int32_t touchSign, int32_t noCvmLimit);
/* 2 */
RZ_EXPORT int32_t RequestSelfScr(int32_t readerPort);
/* 3: readerName char[33], readerInfo1 char[11], readerInfo2 char[6], readerInfo3 char[3], all out. */
RZ_EXPORT int32_t RequestInfo(int32_t readerPort, char* readerName, char* readerInfo1, char* readerInfo2, char* readerInfo3);
/* 4: result char[97] out; termId char[10]; mchData char[20]. */
RZ_EXPORT int32_t VerifyRequest(char* result, int32_t readerPort, const char* hostIp, int32_t hostPort, const char* termId,
                                const char* mchData);
/* 5: result char[595] out; termId char[10]; mchData char[20]; downField1 char[5]; downField2 char[20]; downField3 char[10]. */
RZ_EXPORT int32_t DownLoadRequest(char* result, const char* hostIp, int32_t hostPort, const char* termId,
                                  const char* mchData, const char* downField1, const char* downField2,
                                  const char* downField3);
/* 6: day char[8] YYYYMMDD. Returns the history window's close code. */
RZ_EXPORT int32_t ScrViewRequest(const char* day);
/* 7 */
RZ_EXPORT int32_t CardAccept(int32_t readerPort);
/* 8: cardState char[3] out. */
RZ_EXPORT int32_t RequestCardState(int32_t readerPort, char* cardState);
/* 9 */
RZ_EXPORT int32_t CardEject(int32_t readerPort);
/* 10: result char[145] out; swVersion char[4]; termId char[10]; mchData char[20]. */
RZ_EXPORT int32_t Firmware(char* result, const char* swVersion, int32_t readerPort, const char* hostIp,
                           int32_t hostPort, const char* termId, const char* mchData);
/* 11: result char[175] out; termId char[10]; mchData char[20]; cheque fields of widths 1, 8, 6, 2, 8, 6, 14. */
RZ_EXPORT int32_t BillRequest(char* result, const char* hostIp, int32_t hostPort, const char* termId,
                              const char* mchData, const char* bill1, const char* bill2, const char* bill3,
                              const char* bill4, const char* bill5, const char* bill6, const char* bill7);
/* 12: result char[308] out; widths of the text fields: 2,1,10,20,1,1,12,9,9,9,8,13. */
RZ_EXPORT int32_t CashICRequest(char* result, int32_t readerPort, int32_t padPort, const char* hostIp,
                                int32_t hostPort, const char* tradeCode, const char* inputMode, const char* termId,
                                const char* mchData, const char* cashOption1, const char* cashOption2,
                                const char* amount, const char* serviceCharge, const char* tax, const char* taxFree,
                                const char* orgTradeDate, const char* orgTradeNo);

#ifdef __cplusplus
}
#endif

#endif
