/*
 * Runs each host operation as one pass through a shared CHostLink and CHostMessageBuilder.
 * CheckInputs refuses a null response, a missing certification number or a rejected terminal ID.
 * Send builds the request into a buffer sized by its template length, and Exchange gives the link
 * the current trace, connects and exchanges. Most operations are a bare Trade call. Download adds
 * a trade-type check before it and a terminal-ID store after it. Approve runs its own exchange so
 * that a failed one can be followed by AutoCancel.
 */
#include "engine/host/HostTrade.h"

#include "config/ConfigStore.h"
#include "engine/host/HostMessageChecks.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/Cp949.h"
#include "platform/SecureWipe.h"
#include "platform/WipedBuffer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using C = CHostMessageLayouts;

// The fallback sink, so m_trace is never null and TraceUtf8 and AutoCancel can dereference it
// without a check.
CHostTrace g_silentTrace; // the engine's sink: an empty operation

// A transaction's trace puts its name in front of the same five texts.
SHostTraceTexts NamedTexts(const std::string& nameUtf8)
{
    // Each of the five texts is the name followed by a fixed suffix. The callers end a non-empty
    // name with a blank, and the empty name gives the bare suffixes used by the plain texts.
    return SHostTraceTexts::ForTransaction(
        (nameUtf8 + "요청 전문 송신").c_str(), (nameUtf8 + "요청 전문 송신 실패").c_str(),
        (nameUtf8 + "응답 전문 수신").c_str(), (nameUtf8 + "응답 전문 수신 실패").c_str(),
        (nameUtf8 + "응답 전문 수신 실패 Timeout").c_str());
}

// One set of trace texts per kind of transaction. CashTrade shares the approval set, and RenewKey
// and RequestTms share the plain one.
struct STransactionTexts {
    SHostTraceTexts download = NamedTexts("단말기 다운로드 ");
    SHostTraceTexts approval = NamedTexts("승인 ");
    SHostTraceTexts plain = NamedTexts("");
    SHostTraceTexts cheque = NamedTexts("수표조회 ");
    SHostTraceTexts autoCancel = NamedTexts("자동취소 ");
};

const STransactionTexts& Texts()
{
    // Built on the first call (the language makes that initialisation thread-safe), so the strings
    // are concatenated once and every later operation reuses them.
    static const STransactionTexts texts;
    return texts;
}

} // namespace

CHostTrade::CHostTrade(CMessagePresenter& presenter) : m_presenter(presenter), m_trace(&g_silentTrace) {}

CHostTrade::~CHostTrade() = default;

void CHostTrade::SetServer(const char* address, int port) { m_link.SetServer(address, port); }

// Null selects the silent sink, which keeps the never-null rule for m_trace.
void CHostTrade::SetTrace(CHostTrace* trace) { m_trace = trace != nullptr ? trace : &g_silentTrace; }

void CHostTrade::SetDateSource(CHostMessageBuilder::TDateSource dateSource)
{
    // The builder is replaced as a whole so that every later request takes its date from the new
    // source.
    m_builder = CHostMessageBuilder(std::move(dateSource));
}

// The texts are written here as UTF-8 and converted to CP949 before they reach the sink.
void CHostTrade::TraceUtf8(const char* utf8) const { m_trace->Text(CCp949::FromUtf8(utf8)); }

bool CHostTrade::TermIdAccepted(std::string_view termId) const
{
    if (CHostMessageChecks::IsValidTermId(termId))
        return true;
    TraceUtf8("단말기 번호 오류");
    return false;
}

// The message box comes before the result, so the user sees the refusal even if the caller ignores
// NoCertNo.
EHostResult CHostTrade::CertNoMissing() const
{
    m_presenter.Show(CCp949::FromUtf8("인증번호 오류"), CCp949::FromUtf8("ZEZER"));
    return EHostResult::NoCertNo;
}

// Inputs that carry a certification number must have one; the cheque inquiry's terminal
// ID stands outside a header.
template <typename TInput>
EHostResult CHostTrade::CheckInputs(const char* response, const TInput& in) const
{
    // Checked first, so a null response is Failed without the certification message box or a
    // terminal-ID trace.
    if (response == nullptr)
        return EHostResult::Failed;
    // Chosen at compile time: only inputs with a certNo member are checked for it, so the cheque
    // and cash inputs skip this step unless their types carry one.
    if constexpr (requires { in.certNo; }) {
        if (!CHostMessageChecks::HasCertNo(in.certNo))
            return CertNoMissing();
    }
    std::string_view termId;
    // SCheque-like inputs without a header give their own termId member, while every other input
    // gives the header's.
    if constexpr (requires { in.header; })
        termId = in.header.termId;
    else
        termId = in.termId;
    return TermIdAccepted(termId) ? EHostResult::Ok : EHostResult::Failed;
}

template <std::size_t RequestLength, typename TInput>
EHostResult CHostTrade::Send(char* response, std::size_t responseLength, const TInput& in, TBuild<TInput> build,
                             const SHostTraceTexts& texts)
{
    CWipedBuffer<RequestLength> request;
    (m_builder.*build)(request.data(), request.size(), in);
    return Exchange(response, responseLength, request.data(), request.size(), texts);
}

template <std::size_t RequestLength, typename TInput>
EHostResult CHostTrade::Trade(char* response, std::size_t responseLength, const TInput& in, TBuild<TInput> build,
                              const SHostTraceTexts& texts)
{
    if (const EHostResult refused = CheckInputs(response, in); refused != EHostResult::Ok)
        return refused;
    return Send<RequestLength>(response, responseLength, in, build, texts);
}

// Connect and exchange; a connection that cannot be made is Failed whatever the link said.
EHostResult CHostTrade::Exchange(char* response, std::size_t responseLength, char* request,
                                 std::size_t requestLength, const SHostTraceTexts& texts)
{
    // Set again before each exchange, so a SetTrace call made after construction also reaches the
    // link.
    m_link.SetTrace(m_trace);
    if (m_link.Connect() != CHostLink::EConnect::Connected)
        return EHostResult::Failed;
    return m_link.Exchange(response, responseLength, request, requestLength, texts);
}

EHostResult CHostTrade::Download(char* response, const CHostMessageBuilder::SDownload& in)
{
    if (response == nullptr)
        return EHostResult::Failed;
    // Checked before CheckInputs, so an unknown trade type is traced and refused even when the
    // other inputs are valid.
    if (!CHostMessageChecks::IsKnownTradeType(in.header.tradeType)) {
        TraceUtf8("업무구분 오류");
        return EHostResult::Failed;
    }
    if (const EHostResult refused = CheckInputs(response, in); refused != EHostResult::Ok)
        return refused;
    const EHostResult result = Send<C::kDownloadRequestLength>(response, C::kDownloadResponseLength, in,
                                                               &CHostMessageBuilder::BuildDownload, Texts().download);

    // The host confirmed a terminal ID: keep it, even when the end mark failed. Only a
    // response taken in this exchange counts, never what the buffer held before.
    const std::string_view answer(response, C::kDownloadResponseLength);
    // ResponseTaken keeps the bytes left in the buffer by an earlier call from being taken as the
    // host's answer. IsAccepted then decides whether the TermID is stored, independent of
    // `result`.
    if (m_link.ResponseTaken() && CHostMessageChecks::IsAccepted(answer)) {
        constexpr const SWireField& hostTermId = C::kDownloadResponse.At("TermID");
        // Zero-filled, so a TermID narrower than 20 bytes is stored with trailing zero bytes.
        char termId[20] = {};
        std::memcpy(termId, response + hostTermId.offset, hostTermId.width);
        CConfigStore::WriteFixed20("TERMID", termId, CConfigStore::kTargetConfig);
        CConfigStore::WriteFixed20("TERMID", termId, CConfigStore::kTargetDown);
    }
    return result;
}

EHostResult CHostTrade::Approve(char* response, const CHostMessageBuilder::SApproval& in)
{
    if (const EHostResult refused = CheckInputs(response, in); refused != EHostResult::Ok)
        return refused;
    CWipedBuffer<C::kApprovalRequestLength> request;
    m_builder.BuildApproval(request.data(), request.size(), in);
    // Only a response of this exchange may lead to a cancel, never an earlier one.
    std::memset(response, 0, C::kApprovalResponseLength);

    m_link.SetTrace(m_trace);
    if (m_link.Connect() != CHostLink::EConnect::Connected)
        return EHostResult::Failed; // nothing was sent: nothing to cancel
    // Any result other than Ok, including a timeout, leads to the cancel path below.
    if (m_link.Exchange(response, C::kApprovalResponseLength, request.data(), request.size(), Texts().approval)
        == EHostResult::Ok)
        return EHostResult::Ok;

    TraceUtf8("자동취소 발생");
    // Passes the request exactly as sent, and whatever response bytes arrived. AutoCancel sends
    // nothing unless that response shows an approval.
    const EHostResult cancel = AutoCancel(request.data(), response);
    TraceUtf8(cancel == EHostResult::Ok ? "자동취소 성공" : "자동취소 실패");
    // The caller's response is wiped and TimedOut returned whether or not the cancel succeeded.
    CSecureWipe::Wipe(response, C::kApprovalResponseLength);
    return EHostResult::TimedOut;
}

EHostResult CHostTrade::AutoCancel(const char* request, const char* response)
{
    if (request == nullptr || response == nullptr)
        return EHostResult::Failed;
    // Private copies: MakeAutoCancel rewrites `cancel` in place, and `answer` later receives the
    // cancel's response, so the caller's const buffers are never touched.
    CWipedBuffer<C::kApprovalRequestLength> cancel;
    CWipedBuffer<C::kApprovalResponseLength> answer;
    std::memcpy(cancel.data(), request, cancel.size());
    std::memcpy(answer.data(), response, answer.size());
    m_link.SetTrace(m_trace);

    if (!CHostMessageChecks::IsAccepted(std::string_view(answer.data(), answer.size()))) {
        TraceUtf8("자동취소 실패(요청전문의 처리결과가 정상승인이 아님)");
        return EHostResult::Failed;
    }
    CHostMessageBuilder::MakeAutoCancel(cancel.data(), cancel.size(),
                                        std::string_view(answer.data(), answer.size()));
    if (m_link.Connect() != CHostLink::EConnect::Connected)
        return EHostResult::Failed;
    // The cancel's response lands in the private copy and is wiped with it; only the result code
    // leaves this method.
    const EHostResult result =
        m_link.Exchange(answer.data(), answer.size(), cancel.data(), cancel.size(), Texts().autoCancel);
    char text[32];
    // "retval =[ " plus an int of at most 11 characters and " ]" fits the 32 bytes.
    std::snprintf(text, sizeof(text), "retval =[ %d ]", static_cast<int>(result));
    m_trace->Text(text);
    return result;
}

EHostResult CHostTrade::CashTrade(char* response, const CHostMessageBuilder::SCash& in)
{
    return Trade<C::kCashRequestLength>(response, C::kCashResponseLength, in, &CHostMessageBuilder::BuildCash,
                                        Texts().approval);
}

EHostResult CHostTrade::RenewKey(char* response, const CHostMessageBuilder::SKeyRenewal& in)
{
    return Trade<C::kKeyRenewalRequestLength>(response, C::kKeyRenewalResponseLength, in,
                                              &CHostMessageBuilder::BuildKeyRenewal, Texts().plain);
}

EHostResult CHostTrade::RequestTms(char* response, const CHostMessageBuilder::STms& in)
{
    return Trade<C::kTmsRequestLength>(response, C::kTmsResponseLength, in, &CHostMessageBuilder::BuildTms,
                                       Texts().plain);
}

EHostResult CHostTrade::InquireCheque(char* response, const CHostMessageBuilder::SCheque& in)
{
    return Trade<C::kChequeRequestLength>(response, C::kChequeResponseLength, in, &CHostMessageBuilder::BuildCheque,
                                          Texts().cheque);
}
