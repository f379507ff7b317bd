#pragma once
#include "engine/host/HostLink.h"
#include "engine/host/HostMessageBuilder.h"
#include "engine/host/HostResult.h"
#include "engine/host/HostTrace.h"

#include <cstddef>

class CMessagePresenter;

// The host operations (download, approval with automatic cancel, cash trade, key
// renewal, firmware information, cheque inquiry), each a single pass: check the
// inputs, build the request, connect, exchange, (store or cancel), return.
//
// Results: Ok the exchange completed (whether the host accepted is in the response's
// AnsCode); Failed an input check failed, the connection could not be made or the
// exchange failed; TimedOut the exchange timed out, and for Approve any exchange
// failure (after the automatic cancel); NoCertNo empty CertNo (Approve, RenewKey,
// RequestTms; after the message box "인증번호 오류", shown by the presenter the trade
// object was given when it was made).
//
// `response` must hold the operation's response length (CHostMessageLayouts::
// k*ResponseLength). Request inputs are views of the caller's fields (see
// CHostMessageBuilder); the request itself lives in a buffer of the operation and is
// wiped on every path.
class CHostTrade {
public:
    // The presenter (not owned) must outlive the trade object.
    explicit CHostTrade(CMessagePresenter& presenter);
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
    EHostResult Download(char* response, const CHostMessageBuilder::SDownload& in);
    // 1320-byte response. The response buffer is cleared first; on a failed exchange
    // an approved response is cancelled automatically and both buffers are wiped.
    EHostResult Approve(char* response, const CHostMessageBuilder::SApproval& in);
    EHostResult CashTrade(char* response, const CHostMessageBuilder::SCash& in);            // 308 bytes
    EHostResult RenewKey(char* response, const CHostMessageBuilder::SKeyRenewal& in);       // 276 bytes
    EHostResult RequestTms(char* response, const CHostMessageBuilder::STms& in);            // 1118 bytes
    EHostResult InquireCheque(char* response, const CHostMessageBuilder::SCheque& in);      // 175 bytes
    // Cancels the approval `request` (2305 bytes, as sent) whose `response` (1320
    // bytes) carries AnsCode "0000"; otherwise sends nothing and returns Failed. The
    // cancel's own response is not examined.
    EHostResult AutoCancel(const char* request, const char* response);

    // For tests: the link (waits) and the builder's clock.
    CHostLink& Link() { return m_link; }
    void SetDateSource(CHostMessageBuilder::TDateSource dateSource);

private:
    template <typename TInput>
    using TBuild = int (CHostMessageBuilder::*)(char*, std::size_t, const TInput&) const;

    // Ok when the inputs may go to the host; otherwise what the operation returns.
    template <typename TInput>
    EHostResult CheckInputs(const char* response, const TInput& in) const;
    // The request built into a wiped buffer of its length, then connect and exchange.
    template <std::size_t RequestLength, typename TInput>
    EHostResult Send(char* response, std::size_t responseLength, const TInput& in, TBuild<TInput> build,
                     const SHostTraceTexts& texts);
    // The pass most operations are: input checks, then Send.
    template <std::size_t RequestLength, typename TInput>
    EHostResult Trade(char* response, std::size_t responseLength, const TInput& in, TBuild<TInput> build,
                      const SHostTraceTexts& texts);
    EHostResult CertNoMissing() const;
    // False (and the terminal-ID trace) when the terminal ID cannot go to the host.
    bool TermIdAccepted(std::string_view termId) const;
    EHostResult Exchange(char* response, std::size_t responseLength, char* request, std::size_t requestLength,
                         const SHostTraceTexts& texts);
    void TraceUtf8(const char* utf8) const;

    CMessagePresenter& m_presenter;
    CHostTrace* m_trace;
    CHostMessageBuilder m_builder;
    CHostLink m_link;
};
