#include "engine/reader/ReaderCommands.h"

#include "engine/reader/ReaderCommandLayouts.h"
#include "platform/HexText.h"
#include "platform/TimeStamp.h"

namespace {

using L = CReaderCommandLayouts;

// A request that is its table alone (the code, or the code and its constants).
std::size_t LayOut(std::uint8_t* buffer, const CWireLayout& layout)
{
    return CReaderFieldWriter(buffer, CReaderLink::kBufferSize, layout).End();
}

} // namespace

void CReaderCommands::HexEncode(const std::uint8_t* bytes, std::size_t size, char* out)
{
    CHexText::Encode(bytes, size, out, 2 * size);
}

std::size_t CReaderCommands::HexDecode(std::string_view text, std::uint8_t* out, std::size_t outSize)
{
    return CHexText::Decode(text, out, outSize);
}

EReaderResult CReaderCommands::SendRequest(const CWireLayout& layout,
                                           const std::function<void(const CReaderFieldWriter&)>& fill)
{
    return m_link.SendOnly([&](std::uint8_t* b) {
        const CReaderFieldWriter request(b, CReaderLink::kBufferSize, layout);
        fill(request);
        return request.End();
    });
}

EReaderResult CReaderCommands::ReceiveAnswer(std::uint8_t code, int waitMs, const CWireLayout& layout, EAfter after,
                                             const std::function<void(const CReaderFieldReader&)>& take)
{
    const EReaderResult result = m_link.ReceiveExpected(code, waitMs);
    if (result != EReaderResult::Ok)
        return result;
    const CReaderFieldReader answer({m_link.Buffer(), CReaderFrame::DataOffset + m_link.DataLength()}, layout);
    const bool complete = answer.Covers();
    if (complete)
        take(answer);
    if (after == EAfter::Wipe)
        m_link.ClearBuffer(); // key material does not stay in the frame buffer
    return complete ? EReaderResult::Ok : EReaderResult::Bad;
}

// ---- acknowledged commands ----

EReaderResult CReaderCommands::ResetReader()
{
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
    return SendRequest(L::kCardStateRequest, [](const CReaderFieldWriter&) {});
}

EReaderResult CReaderCommands::ReceiveCardState(char state[2])
{
    return ReceiveAnswer(L::kCardStateCode, kReplyWaitMs, L::kCardState, EAfter::Keep,
                         [&](const CReaderFieldReader& answer) { answer.Copy(L::kCardState.At("State"), state); });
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
    constexpr const CWireLayout& A = L::kReaderInfo;
    return ReceiveAnswer(L::kReaderInfoCode, kReplyWaitMs, A, EAfter::Keep, [&](const CReaderFieldReader& answer) {
        answer.Copy(A.At("Identification"), info.identification);
        answer.Copy(A.At("Version"), info.version);
        answer.Copy(A.At("Info2"), info.info2);
        answer.Copy(A.At("Info3"), info.info3);
    });
}

// ---- self-check ----

EReaderResult CReaderCommands::RequestSelfCheck()
{
    return SendRequest(L::kSelfCheckRequest, [](const CReaderFieldWriter&) {});
}

EReaderResult CReaderCommands::ReceiveSelfCheck(SSelfCheck& check)
{
    constexpr const CWireLayout& A = L::kSelfCheck;
    return ReceiveAnswer(L::kSelfCheckCode, kReplyWaitMs, A, EAfter::Keep, [&](const CReaderFieldReader& answer) {
        answer.Copy(A.At("Result"), check.result);
        answer.Copy(A.At("Detail"), check.detail);
    });
}

// ---- key renewal ----

EReaderResult CReaderCommands::RequestKeyRenewalData()
{
    return SendRequest(L::kKeyRenewalDataRequest, [](const CReaderFieldWriter&) {});
}

EReaderResult CReaderCommands::ReceiveKeyRenewalData(SKeyRenewalData& data)
{
    constexpr const CWireLayout& A = L::kKeyRenewalData;
    return ReceiveAnswer(L::kKeyRenewalDataCode, kKeyDataWaitMs, A, EAfter::Wipe, [&](const CReaderFieldReader& answer) {
        answer.Copy(A.At("Identification"), data.identification);
        answer.Copy(A.At("Block"), data.block);
        answer.Copy(A.At("ReaderCode"), data.code);
    });
}

EReaderResult CReaderCommands::SendKeyRenewalAnswer(std::string_view tradeId14, std::string_view keyHex96)
{
    constexpr const CWireLayout& R = L::kKeyRenewalAnswer;
    const EReaderResult result = SendRequest(R, [&](const CReaderFieldWriter& request) {
        request.Put(R.At("TradeId"), tradeId14);
        request.Put(R.At("Key"), keyHex96);
    });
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
    constexpr const CWireLayout& A = L::kUpdateData;
    return ReceiveAnswer(L::kUpdateDataCode, kReplyWaitMs, A, EAfter::Wipe, [&](const CReaderFieldReader& answer) {
        answer.Copy(A.At("Identification"), data.identification);
        answer.Copy(A.At("Version"), data.version);
        answer.Copy(A.At("Value"), data.value);
        answer.Copy(A.At("Block"), data.block);
        answer.Copy(A.At("Tail"), data.tail);
    });
}

EReaderResult CReaderCommands::SendUpdateAnswer(const SUpdateAnswerRequest& r)
{
    constexpr const CWireLayout& R = L::kUpdateAnswerRequest;
    const EReaderResult result = SendRequest(R, [&](const CReaderFieldWriter& request) {
        request.Put(R.At("TradeId"), r.tradeId);
        request.Put(R.At("CertNo"), r.certNo);
        request.Put(R.At("Field10"), r.field10);
        request.Put(R.At("AnswerCode"), r.answerCode);
        request.Put(R.At("Block48"), r.hex96);
        request.Put(R.At("Block32"), r.hex64);
        request.Put(R.At("Block16"), r.hex32);
    });
    m_link.ClearBuffer();
    return result;
}

EReaderResult CReaderCommands::ReceiveUpdateAnswer(SUpdateAnswer& answer)
{
    constexpr const CWireLayout& A = L::kUpdateAnswer;
    return ReceiveAnswer(L::kUpdateAnswerCode, kReplyWaitMs, A, EAfter::Wipe, [&](const CReaderFieldReader& frame) {
        frame.Copy(A.At("Result"), answer.result);
        frame.Copy(A.At("Message"), answer.message);
        frame.Copy(A.At("Block32"), answer.block32);
        frame.Copy(A.At("Version"), answer.version);
        frame.Copy(A.At("Block"), answer.block);
    });
}

// ---- completion of an approved IC transaction ----

EReaderResult CReaderCommands::SendApprovalAnswer(std::string_view tradeId14, std::string_view issuerHex,
                                                  std::string_view indicator2)
{
    constexpr const CWireLayout& R = L::kApprovalAnswer;
    const EReaderResult result = SendRequest(R, [&](const CReaderFieldWriter& request) {
        request.Put(R.At("TradeId"), tradeId14);
        request.Put(R.At("IssuerData"), issuerHex.substr(0, kIssuerHexMax));
        request.Put(R.At("Indicator"), indicator2);
    });
    m_link.ClearBuffer();
    return result;
}

EReaderResult CReaderCommands::ReceiveApprovalResult(SApprovalResult& approval)
{
    constexpr const CWireLayout& A = L::kApprovalResult;
    return ReceiveAnswer(L::kApprovalResultCode, kApprovalWaitMs, A, EAfter::Wipe,
                         [&](const CReaderFieldReader& answer) {
                             answer.Copy(A.At("Decision"), &approval.decision);
                             answer.Copy(A.At("Block"), approval.block);
                         });
}
