/*
 * Implements the reader's maintenance commands on a shared CReaderLink. Requests are built in the
 * link's frame buffer by a CReaderFieldWriter on the command's table, through LayOut for
 * acknowledged commands or SendRequest with a fill callback for send-only ones. ReceiveAnswer
 * waits for the expected code, checks that the received frame covers the table and copies the
 * table's whole length into the caller's struct. Compile-time checks tie each answer struct's size
 * and member offsets to its table. Commands carrying key or transaction data clear the frame
 * buffer afterwards.
 */
#include "engine/reader/ReaderCommands.h"

#include "engine/reader/ReaderCommandLayouts.h"
#include "engine/reader/ReaderFieldReader.h"
#include "platform/HexText.h"
#include "platform/TimeStamp.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

namespace {

using L = CReaderCommandLayouts;

// A request that is its table alone (the code, or the code and its constants).
std::size_t LayOut(std::uint8_t* buffer, const CWireLayout& layout)
{
    // The writer gets the whole buffer; End gives the request length the link sends.
    return CReaderFieldWriter(buffer, CReaderLink::kBufferSize, layout).End();
}

// True when an output area is an answer's data as its table lays it out: as long as the
// table, and each named member where the table puts its field.
consteval bool Mirrors(const CWireLayout& layout, std::size_t size,
                       std::initializer_list<std::pair<std::string_view, std::size_t>> members)
{
    // Mirrors is consteval, so any mismatch makes its static_assert fail the build.
    for (const auto& [name, offset] : members)
        if (layout.At(name).offset != offset)
            return false;
    // The size check also catches struct padding or a field added on one side only: SReaderInfo is
    // 32 + 10 + 5 + 2 = 49 bytes, kReaderInfo's length.
    return size == layout.Length();
}

using C = CReaderCommands;
// Card state has no struct; its output is a char[2], so the size 2 is given directly.
static_assert(Mirrors(L::kCardState, 2, {{"State", 0}}));
static_assert(Mirrors(L::kReaderInfo, sizeof(C::SReaderInfo),
                      {{"Identification", offsetof(C::SReaderInfo, identification)},
                       {"Version", offsetof(C::SReaderInfo, version)},
                       {"Info2", offsetof(C::SReaderInfo, info2)},
                       {"Info3", offsetof(C::SReaderInfo, info3)}}));
static_assert(Mirrors(L::kSelfCheck, sizeof(C::SSelfCheck),
                      {{"Result", offsetof(C::SSelfCheck, result)}, {"Detail", offsetof(C::SSelfCheck, detail)}}));
static_assert(Mirrors(L::kKeyRenewalData, sizeof(C::SKeyRenewalData),
                      {{"Identification", offsetof(C::SKeyRenewalData, identification)},
                       {"Block", offsetof(C::SKeyRenewalData, block)},
                       {"ReaderCode", offsetof(C::SKeyRenewalData, code)}}));
static_assert(Mirrors(L::kUpdateData, sizeof(C::SUpdateData),
                      {{"Identification", offsetof(C::SUpdateData, identification)},
                       {"Version", offsetof(C::SUpdateData, version)},
                       {"Value", offsetof(C::SUpdateData, value)},
                       {"Block", offsetof(C::SUpdateData, block)},
                       {"Tail", offsetof(C::SUpdateData, tail)}}));
static_assert(Mirrors(L::kUpdateAnswer, sizeof(C::SUpdateAnswer),
                      {{"Result", offsetof(C::SUpdateAnswer, result)},
                       {"Message", offsetof(C::SUpdateAnswer, message)},
                       {"Block32", offsetof(C::SUpdateAnswer, block32)},
                       {"Version", offsetof(C::SUpdateAnswer, version)},
                       {"Block", offsetof(C::SUpdateAnswer, block)}}));
// SApprovalResult is 1 + 20 = 21 bytes of uint8_t members, so no padding can shift its block.
static_assert(Mirrors(L::kApprovalResult, sizeof(C::SApprovalResult),
                      {{"Decision", offsetof(C::SApprovalResult, decision)},
                       {"Block", offsetof(C::SApprovalResult, block)}}));

} // namespace

void CReaderCommands::HexEncode(const std::uint8_t* bytes, std::size_t size, char* out)
{
    // The capacity passed is exactly 2 * size, the room the header requires of out.
    CHexText::Encode(bytes, size, out, 2 * size);
}

std::size_t CReaderCommands::HexDecode(std::string_view text, std::uint8_t* out, std::size_t outSize)
{
    return CHexText::Decode(text, out, outSize);
}

EReaderResult CReaderCommands::SendRequest(const CWireLayout& layout,
                                           const std::function<void(const CReaderFieldWriter&)>& fill)
{
    // The writer lays the table out in the frame buffer, fill puts the variable fields, and End's
    // length is what SendOnly sends.
    return m_link.SendOnly([&](std::uint8_t* b) {
        const CReaderFieldWriter request(b, CReaderLink::kBufferSize, layout);
        fill(request);
        return request.End();
    });
}

EReaderResult CReaderCommands::ReceiveAnswer(std::uint8_t code, int waitMs, const CWireLayout& layout, EAfter after,
                                             void* area)
{
    // A link failure is passed up without touching area.
    const EReaderResult result = m_link.ReceiveExpected(code, waitMs);
    if (result != EReaderResult::Ok)
        return result;
    // Only the received bytes are given, frame head plus data length, so Covers can tell whether
    // the data reaches the table's end.
    const CReaderFieldReader answer({m_link.Buffer(), CReaderFrame::DataOffset + m_link.DataLength()}, layout);
    const bool complete = answer.Covers();
    // A short answer leaves the caller's struct unchanged.
    if (complete)
        answer.CopyRun(0, layout.Length(), area);
    // Wiping happens whether or not the answer was complete, so a refused short answer's bytes do
    // not stay either.
    if (after == EAfter::Wipe)
        m_link.ClearBuffer(); // key material does not stay in the frame buffer
    return complete ? EReaderResult::Ok : EReaderResult::Bad;
}

// ---- acknowledged commands ----

EReaderResult CReaderCommands::ResetReader()
{
    // Reset and accept wait up to 10 s for the acknowledgement, then pause 200 ms; eject pauses 0.
    return m_link.ExchangeAcknowledged([](std::uint8_t* b) { return LayOut(b, L::kReset); }, kAckWaitMs,
                                       kCommandPauseMs);
}

EReaderResult CReaderCommands::AcceptCard()
{
    return m_link.ExchangeAcknowledged([](std::uint8_t* b) { return LayOut(b, L::kAcceptCard); }, kAckWaitMs,
                                       kCommandPauseMs);
}

EReaderResult CReaderCommands::EjectCard()
{
    return m_link.ExchangeAcknowledged([](std::uint8_t* b) { return LayOut(b, L::kEjectCard); }, kAckWaitMs, 0);
}

// ---- card state ----

EReaderResult CReaderCommands::QueryCardState()
{
    // The empty fill leaves the request as the code byte alone.
    return SendRequest(L::kCardStateRequest, [](const CReaderFieldWriter&) {});
}

EReaderResult CReaderCommands::ReceiveCardState(char state[2])
{
    return ReceiveAnswer(L::kCardStateCode, kReplyWaitMs, L::kCardState, EAfter::Keep, state);
}

// ---- reader information ----

EReaderResult CReaderCommands::RequestReaderInfo()
{
    return RequestReaderInfo(CTimeStamp::LocalNow());
}

EReaderResult CReaderCommands::RequestReaderInfo(std::string_view dateTime14)
{
    return SendRequest(L::kReaderInfoRequest, [&](const CReaderFieldWriter& request) {
        request.Put(L::kReaderInfoRequest.At("DateTime"), dateTime14);
    });
}

EReaderResult CReaderCommands::ReceiveReaderInfo(SReaderInfo& info)
{
    return ReceiveAnswer(L::kReaderInfoCode, kReplyWaitMs, L::kReaderInfo, EAfter::Keep, &info);
}

// ---- self-check ----

EReaderResult CReaderCommands::RequestSelfCheck()
{
    return SendRequest(L::kSelfCheckRequest, [](const CReaderFieldWriter&) {});
}

EReaderResult CReaderCommands::ReceiveSelfCheck(SSelfCheck& check)
{
    return ReceiveAnswer(L::kSelfCheckCode, kReplyWaitMs, L::kSelfCheck, EAfter::Keep, &check);
}

// ---- key renewal ----

EReaderResult CReaderCommands::RequestKeyRenewalData()
{
    return SendRequest(L::kKeyRenewalDataRequest, [](const CReaderFieldWriter&) {});
}

EReaderResult CReaderCommands::ReceiveKeyRenewalData(SKeyRenewalData& data)
{
    // Key renewal data waits only 10 s and wipes the frame after copying.
    return ReceiveAnswer(L::kKeyRenewalDataCode, kKeyDataWaitMs, L::kKeyRenewalData, EAfter::Wipe, &data);
}

EReaderResult CReaderCommands::SendKeyRenewalAnswer(std::string_view tradeId14, std::string_view keyHex96)
{
    constexpr const CWireLayout& R = L::kKeyRenewalAnswer;
    const EReaderResult result = SendRequest(R, [&](const CReaderFieldWriter& request) {
        request.Put(R.At("TradeId"), tradeId14);
        request.Put(R.At("Key"), keyHex96);
    });
    // The buffer is cleared even when the send failed, since the result is returned only
    // afterwards.
    m_link.ClearBuffer();
    return result;
}

// ---- firmware-update authorisation ----

EReaderResult CReaderCommands::RequestUpdateData(std::string_view value4)
{
    return SendRequest(L::kUpdateDataRequest, [&](const CReaderFieldWriter& request) {
        request.Put(L::kUpdateDataRequest.At("Value"), value4);
    });
}

EReaderResult CReaderCommands::ReceiveUpdateData(SUpdateData& data)
{
    return ReceiveAnswer(L::kUpdateDataCode, kReplyWaitMs, L::kUpdateData, EAfter::Wipe, &data);
}

EReaderResult CReaderCommands::SendUpdateAnswer(const SUpdateAnswerRequest& r)
{
    constexpr const CWireLayout& R = L::kUpdateAnswerRequest;
    const EReaderResult result = SendRequest(R, [&](const CReaderFieldWriter& request) {
        request.Put(R.At("TradeId"), r.tradeId);
        request.Put(R.At("CertNo"), r.certNo);
        request.Put(R.At("Field10"), r.field10);
        request.Put(R.At("AnswerCode"), r.answerCode);
        // Hex fields hold bytes, so each text fills a field half its length: 96 characters give
        // Block48's 48 bytes, 64 give Block32's 32, 32 give Block16's 16.
        request.Put(R.At("Block48"), r.hex96);
        request.Put(R.At("Block32"), r.hex64);
        request.Put(R.At("Block16"), r.hex32);
    });
    m_link.ClearBuffer();
    return result;
}

EReaderResult CReaderCommands::ReceiveUpdateAnswer(SUpdateAnswer& answer)
{
    return ReceiveAnswer(L::kUpdateAnswerCode, kReplyWaitMs, L::kUpdateAnswer, EAfter::Wipe, &answer);
}

// ---- completion of an approved IC transaction ----

EReaderResult CReaderCommands::SendApprovalAnswer(std::string_view tradeId14, std::string_view issuerHex,
                                                  std::string_view indicator2)
{
    constexpr const CWireLayout& R = L::kApprovalAnswer;
    const EReaderResult result = SendRequest(R, [&](const CReaderFieldWriter& request) {
        request.Put(R.At("TradeId"), tradeId14);
        // 596 characters are 298 bytes, the IssuerData field's length; longer issuer text is cut
        // before Put.
        request.Put(R.At("IssuerData"), issuerHex.substr(0, kIssuerHexMax));
        request.Put(R.At("Indicator"), indicator2);
    });
    m_link.ClearBuffer();
    return result;
}

EReaderResult CReaderCommands::ReceiveApprovalResult(SApprovalResult& approval)
{
    // The approval result gets the shortest wait, 5 s, and its frame is wiped after copying.
    return ReceiveAnswer(L::kApprovalResultCode, kApprovalWaitMs, L::kApprovalResult, EAfter::Wipe, &approval);
}
