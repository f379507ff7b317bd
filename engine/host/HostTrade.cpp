#include "engine/host/HostTrade.h"

#include "config/ConfigStore.h"
#include "engine/host/HostMessageChecks.h"
#include "engine/host/HostMessageLayouts.h"
#include "platform/Cp949.h"
#include "platform/MessagePresenter.h"
#include "platform/SecureWipe.h"
#include "platform/WipedBuffer.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

using C = CHostMessageLayouts;

CHostTrace g_silentTrace; // the engine's sink: an empty operation

const SHostTraceTexts& DownloadTexts()
{
    static const SHostTraceTexts texts = SHostTraceTexts::ForTransaction(
        "단말기 다운로드 요청 전문 송신", "단말기 다운로드 요청 전문 송신 실패", "단말기 다운로드 응답 전문 수신",
        "단말기 다운로드 응답 전문 수신 실패", "단말기 다운로드 응답 전문 수신 실패 Timeout");
    return texts;
}

const SHostTraceTexts& ApprovalTexts()
{
    static const SHostTraceTexts texts = SHostTraceTexts::ForTransaction(
        "승인 요청 전문 송신", "승인 요청 전문 송신 실패", "승인 응답 전문 수신", "승인 응답 전문 수신 실패",
        "승인 응답 전문 수신 실패 Timeout");
    return texts;
}

const SHostTraceTexts& PlainTexts()
{
    static const SHostTraceTexts texts = SHostTraceTexts::ForTransaction(
        "요청 전문 송신", "요청 전문 송신 실패", "응답 전문 수신", "응답 전문 수신 실패", "응답 전문 수신 실패 Timeout");
    return texts;
}

const SHostTraceTexts& ChequeTexts()
{
    static const SHostTraceTexts texts = SHostTraceTexts::ForTransaction(
        "수표조회 요청 전문 송신", "수표조회 요청 전문 송신 실패", "수표조회 응답 전문 수신",
        "수표조회 응답 전문 수신 실패", "수표조회 응답 전문 수신 실패 Timeout");
    return texts;
}

const SHostTraceTexts& AutoCancelTexts()
{
    static const SHostTraceTexts texts = SHostTraceTexts::ForTransaction(
        "자동취소 요청 전문 송신", "자동취소 요청 전문 송신 실패", "자동취소 응답 전문 수신",
        "자동취소 응답 전문 수신 실패", "자동취소 응답 전문 수신 실패 Timeout");
    return texts;
}

} // namespace

CHostTrade::CHostTrade() : m_trace(&g_silentTrace) {}

CHostTrade::~CHostTrade() = default;

void CHostTrade::SetServer(const char* address, int port) { m_link.SetServer(address, port); }

void CHostTrade::SetTrace(CHostTrace* trace) { m_trace = trace != nullptr ? trace : &g_silentTrace; }

void CHostTrade::SetDateSource(CHostMessageBuilder::TDateSource dateSource)
{
    m_builder = CHostMessageBuilder(std::move(dateSource));
}

void CHostTrade::TraceUtf8(const char* utf8) const { m_trace->Text(CCp949::FromUtf8(utf8)); }

bool CHostTrade::TermIdAccepted(std::string_view termId) const
{
    if (CHostMessageChecks::IsValidTermId(termId))
        return true;
    TraceUtf8("단말기 번호 오류");
    return false;
}

int CHostTrade::CertNoMissing() const
{
    CMessagePresenter::Current().Show(CCp949::FromUtf8("인증번호 오류"), CCp949::FromUtf8("ZEZER"));
    return -3;
}

// Connect and exchange; a connection that cannot be made is -1 whatever the link said.
int CHostTrade::Exchange(char* response, std::size_t responseLength, char* request, std::size_t requestLength,
                         const SHostTraceTexts& texts)
{
    m_link.SetTrace(m_trace);
    if (m_link.Connect() < 0)
        return -1;
    return m_link.Exchange(response, responseLength, request, requestLength, texts);
}

int CHostTrade::Download(char* response, const CHostMessageBuilder::SDownload& in)
{
    if (response == nullptr)
        return -1;
    if (!CHostMessageChecks::IsKnownTradeType(in.header.tradeType)) {
        TraceUtf8("업무구분 오류");
        return -1;
    }
    if (!TermIdAccepted(in.header.termId))
        return -1;
    CWipedBuffer<C::kDownloadRequestLength> request;
    m_builder.BuildDownload(request.data(), request.size(), in);
    const int rc = Exchange(response, C::kDownloadResponseLength, request.data(), request.size(), DownloadTexts());

    // The host confirmed a terminal ID: keep it, even when the end mark failed. Only a
    // response taken in this exchange counts, never what the buffer held before.
    const std::string_view answer(response, C::kDownloadResponseLength);
    if (m_link.ResponseTaken() && CHostMessageChecks::IsAccepted(answer)) {
        char termId[20] = {};
        std::memcpy(termId, response + 7, 10);
        CConfigStore::WriteFixed20("TERMID", termId, CConfigStore::kTargetConfig);
        CConfigStore::WriteFixed20("TERMID", termId, CConfigStore::kTargetDown);
    }
    return rc;
}

int CHostTrade::Approve(char* response, const CHostMessageBuilder::SApproval& in)
{
    if (response == nullptr)
        return -1;
    if (!CHostMessageChecks::HasCertNo(in.certNo))
        return CertNoMissing();
    if (!TermIdAccepted(in.header.termId))
        return -1;
    CWipedBuffer<C::kApprovalRequestLength> request;
    m_builder.BuildApproval(request.data(), request.size(), in);
    // Only a response of this exchange may lead to a cancel, never an earlier one.
    std::memset(response, 0, C::kApprovalResponseLength);

    m_link.SetTrace(m_trace);
    if (m_link.Connect() < 0)
        return -1; // nothing was sent: nothing to cancel
    const int rc = m_link.Exchange(response, C::kApprovalResponseLength, request.data(), request.size(),
                                   ApprovalTexts());
    if (rc == 0)
        return 0;

    TraceUtf8("자동취소 발생");
    const int cancel = AutoCancel(request.data(), response);
    TraceUtf8(cancel == 0 ? "자동취소 성공" : "자동취소 실패");
    CSecureWipe::Wipe(response, C::kApprovalResponseLength);
    CSecureWipe::Wipe(request.data(), request.size());
    return -2;
}

int CHostTrade::AutoCancel(const char* request, const char* response)
{
    if (request == nullptr || response == nullptr)
        return -1;
    CWipedBuffer<C::kApprovalRequestLength> cancel;
    CWipedBuffer<C::kApprovalResponseLength> answer;
    std::memcpy(cancel.data(), request, cancel.size());
    std::memcpy(answer.data(), response, answer.size());
    m_link.SetTrace(m_trace);

    if (!CHostMessageChecks::IsAccepted(std::string_view(answer.data(), answer.size()))) {
        TraceUtf8("자동취소 실패(요청전문의 처리결과가 정상승인이 아님)");
        return -1;
    }
    CHostMessageBuilder::MakeAutoCancel(cancel.data(), cancel.size(),
                                        std::string_view(answer.data(), answer.size()));
    if (m_link.Connect() < 0)
        return -1;
    const int rc = m_link.Exchange(answer.data(), answer.size(), cancel.data(), cancel.size(),
                                   AutoCancelTexts());
    char text[32];
    std::snprintf(text, sizeof(text), "retval =[ %d ]", rc);
    m_trace->Text(text);
    return rc;
}

int CHostTrade::CashTrade(char* response, const CHostMessageBuilder::SCash& in)
{
    if (response == nullptr)
        return -1;
    if (!TermIdAccepted(in.header.termId))
        return -1;
    CWipedBuffer<C::kCashRequestLength> request;
    m_builder.BuildCash(request.data(), request.size(), in);
    return Exchange(response, C::kCashResponseLength, request.data(), request.size(), ApprovalTexts());
}

int CHostTrade::RenewKey(char* response, const CHostMessageBuilder::SKeyRenewal& in)
{
    if (response == nullptr)
        return -1;
    if (!CHostMessageChecks::HasCertNo(in.certNo))
        return CertNoMissing();
    if (!TermIdAccepted(in.header.termId))
        return -1;
    CWipedBuffer<C::kKeyRenewalRequestLength> request;
    m_builder.BuildKeyRenewal(request.data(), request.size(), in);
    return Exchange(response, C::kKeyRenewalResponseLength, request.data(), request.size(), PlainTexts());
}

int CHostTrade::RequestTms(char* response, const CHostMessageBuilder::STms& in)
{
    if (response == nullptr)
        return -1;
    if (!CHostMessageChecks::HasCertNo(in.certNo))
        return CertNoMissing();
    if (!TermIdAccepted(in.header.termId))
        return -1;
    CWipedBuffer<C::kTmsRequestLength> request;
    m_builder.BuildTms(request.data(), request.size(), in);
    return Exchange(response, C::kTmsResponseLength, request.data(), request.size(), PlainTexts());
}

int CHostTrade::InquireCheque(char* response, const CHostMessageBuilder::SCheque& in)
{
    if (response == nullptr)
        return -1;
    if (!TermIdAccepted(in.termId))
        return -1;
    CWipedBuffer<C::kChequeRequestLength> request;
    m_builder.BuildCheque(request.data(), request.size(), in);
    return Exchange(response, C::kChequeResponseLength, request.data(), request.size(), ChequeTexts());
}
