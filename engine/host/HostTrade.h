#pragma once
#include "engine/host/HostLink.h"
#include "engine/host/HostMessageBuilder.h"
#include "engine/host/HostTrace.h"

#include <cstddef>

// The host operations (download, approval with automatic cancel, cash trade, key
// renewal, firmware information, cheque inquiry), each a single pass: check the
// inputs, build the request, connect, exchange, (store or cancel), return.
//
// Results: 0 the exchange completed (whether the host accepted is in the response's
// AnsCode); -1 an input check failed, the connection could not be made or the exchange
// failed; -2 the exchange timed out, and for Approve any exchange failure (after the
// automatic cancel); -3 empty CertNo (Approve, RenewKey, RequestTms; after the
// message box "인증번호 오류").
//
// `response` must hold the operation's response length (CHostMessageLayouts::
// k*ResponseLength). Request inputs are views of the caller's fields (see
// CHostMessageBuilder); the request itself lives in a buffer of the operation and is
// wiped on every path.
class CHostTrade {
public:
    CHostTrade();
    ~CHostTrade();
    CHostTrade(const CHostTrade&) = delete;
    CHostTrade& operator=(const CHostTrade&) = delete;

    // Every flow calls this immediately before its transaction.
    void SetServer(const char* address, int port);
    // The sink for the trace texts (not owned); nullptr selects the empty one.
    void SetTrace(CHostTrace* trace);
    CHostTrace& Trace() const { return *m_trace; }

    // 595-byte response. After an AnsCode "0000" the host's TermID is stored as
    // "TERMID" under CONFIG and DOWN, whatever the exchange's result.
    int Download(char* response, const CHostMessageBuilder::SDownload& in);
    // 1320-byte response. The response buffer is cleared first; on a failed exchange
    // an approved response is cancelled automatically and both buffers are wiped.
    int Approve(char* response, const CHostMessageBuilder::SApproval& in);
    int CashTrade(char* response, const CHostMessageBuilder::SCash& in);            // 308 bytes
    int RenewKey(char* response, const CHostMessageBuilder::SKeyRenewal& in);       // 276 bytes
    int RequestTms(char* response, const CHostMessageBuilder::STms& in);            // 1118 bytes
    int InquireCheque(char* response, const CHostMessageBuilder::SCheque& in);      // 175 bytes
    // Cancels the approval `request` (2305 bytes, as sent) whose `response` (1320
    // bytes) carries AnsCode "0000"; otherwise sends nothing and returns -1. The
    // cancel's own response is not examined.
    int AutoCancel(const char* request, const char* response);

    // For tests: the link (waits) and the builder's clock.
    CHostLink& Link() { return m_link; }
    void SetDateSource(CHostMessageBuilder::TDateSource dateSource);

private:
    int CertNoMissing() const;
    // False (and the terminal-ID trace) when the terminal ID cannot go to the host.
    bool TermIdAccepted(std::string_view termId) const;
    int Exchange(char* response, std::size_t responseLength, char* request, std::size_t requestLength,
                 const SHostTraceTexts& texts);
    void TraceUtf8(const char* utf8) const;

    CHostTrace* m_trace;
    CHostMessageBuilder m_builder;
    CHostLink m_link;
};
