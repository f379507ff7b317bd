#include "agent/LostReplyKeeper.h"

#include "agent/RetryWindowSetting.h"
#include "platform/Cp949.h"
#include "platform/WipeGuard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using std::chrono::milliseconds;
using L = CPosLayouts;

// A clock set back by more than this since the reply was kept ends the window: the
// time the reply has been kept is then unknown.
constexpr milliseconds kClockSetBack{std::chrono::minutes(1)};

std::int64_t MillisOf(CClock::TimePoint when)
{
    return std::chrono::duration_cast<milliseconds>(when.time_since_epoch()).count();
}

// A reply field by name, without its blanks; empty when the reply's layout has none.
std::string_view FieldOf(const CWireLayout* layout, std::string_view bytes, std::string_view name)
{
    const SWireField* field = layout != nullptr ? layout->Find(name) : nullptr;
    return field != nullptr ? CWireLayout::TrimBlanks(layout->Read(bytes, *field)) : std::string_view();
}

} // namespace

CLostReplyKeeper::CLostReplyKeeper(const CClock& clock, const std::filesystem::path& folder)
    : m_clock(clock), m_store(folder / "lostreply.db"), m_digest(folder / "lostreply.key"), m_log(clock)
{
}

CLostReplyKeeper::~CLostReplyKeeper() = default;

bool CLostReplyKeeper::IsPaymentCode(std::string_view code)
{
    const L::Kind kind = L::KindOf(code);
    return code.size() >= 2 && (kind == L::Kind::Approval || kind == L::Kind::CashIC);
}

void CLostReplyKeeper::Load()
{
    auto loaded = std::make_unique<SLostReply>();
    if (!m_store.Load(*loaded)) {
        m_store.Erase(); // a row that cannot be read whole is of no use
        return;
    }
    m_kept = std::move(loaded);
    DropIfExpired();
}

CLostReplyKeeper::EExpiry CLostReplyKeeper::Expiry(std::chrono::minutes window) const
{
    if (m_kept == nullptr || window.count() == 0)
        return EExpiry::Ended;
    const milliseconds kept{MillisOf(m_clock.Now()) - m_kept->keptAtMs};
    return kept >= window || kept < -kClockSetBack ? EExpiry::Ended : EExpiry::Valid;
}

std::optional<milliseconds> CLostReplyKeeper::TimeLeft() const
{
    if (m_kept == nullptr)
        return std::nullopt;
    const milliseconds window = CRetryWindowSetting::Read();
    const milliseconds kept{MillisOf(m_clock.Now()) - m_kept->keptAtMs};
    return std::max(window - kept, milliseconds(0));
}

void CLostReplyKeeper::DropIfExpired()
{
    if (m_kept == nullptr)
        return;
    const std::chrono::minutes window = CRetryWindowSetting::Read();
    if (Expiry(window) == EExpiry::Ended)
        Drop(window.count() == 0 ? "재요청 기능 꺼짐" : "재요청 시간 초과");
}

bool CLostReplyKeeper::GiveBack(std::string_view request, char* reply, std::size_t size)
{
    DropIfExpired();
    const std::string_view code = request.substr(0, 2);
    // Maintenance and inquiries neither match nor drop it.
    if (m_kept == nullptr || !IsPaymentCode(code))
        return false;
    CRequestDigest::Digest digest{};
    const bool retry = code == m_kept->Code() && m_digest.Of(request, digest) &&
                       CRequestDigest::Equal(digest, m_kept->digest) && m_kept->replyLength <= size;
    if (!retry) {
        // The POS has gone on with another trade: this one is settled for it.
        Drop(("다른 거래 요청 " + std::string(code)).c_str());
        return false;
    }
    std::memcpy(reply, m_kept->reply, m_kept->replyLength);
    Log("미전달 응답 재전송", m_kept->Code(), m_kept->Reply(), request);
    m_store.Erase();
    m_kept.reset();
    return true;
}

void CLostReplyKeeper::KeepUndelivered(std::string_view request, std::string_view reply)
{
    const std::string_view code = request.substr(0, 2);
    if (!IsPaymentCode(code) || reply.size() > SLostReply::kReplyCapacity)
        return;
    if (FieldOf(L::ReplyFor(code), reply, "AnsCode") != "0000")
        return; // refused or failed: a retry must go to the host again
    if (CRetryWindowSetting::Read().count() == 0)
        return;
    auto lost = std::make_unique<SLostReply>();
    if (!m_digest.Of(request, lost->digest))
        return;
    std::memcpy(lost->code, code.data(), sizeof(lost->code));
    std::memcpy(lost->reply, reply.data(), reply.size());
    lost->replyLength = reply.size();
    lost->keptAtMs = MillisOf(m_clock.Now());
    // Kept in memory even when the file cannot be written: only a restart would lose it.
    m_store.Save(*lost);
    m_kept = std::move(lost);
    Log("미전달 응답 보관", m_kept->Code(), m_kept->Reply(), request);
}

void CLostReplyKeeper::Drop(const char* why)
{
    Log(("미전달 응답 폐기(" + std::string(why) + ")").c_str(), m_kept->Code(), m_kept->Reply());
    m_store.Erase();
    m_kept.reset();
}

void CLostReplyKeeper::Log(const char* what, std::string_view code, std::string_view reply, std::string_view request)
{
    // The code, the trade and approval numbers and the amount: never the BIN or any
    // other card data of the reply.
    const CWireLayout* layout = L::ReplyFor(code);
    std::string text = CCp949::FromUtf8(what);
    text += " " + std::string(code);
    text += " TrdNo=" + std::string(FieldOf(layout, reply, "TrdNo"));
    if (const std::string_view auNo = FieldOf(layout, reply, "AuNo"); !auNo.empty())
        text += " AuNo=" + std::string(auNo);
    if (!request.empty())
        text += " Amount=" + std::string(FieldOf(L::RequestFor(code), request, "amount"));
    const CWipeGuard wipe{&text};
    m_log.SetFileForToday();
    m_log.Append(text);
}
