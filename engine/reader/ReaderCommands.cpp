#include "engine/reader/ReaderCommands.h"

#include "platform/HexText.h"

#include <cstring>
#include <ctime>

namespace {

using SField = CReaderCommands::SField;

// Request tables: frame buffer offsets, offset 0 being the code byte.
namespace Reset {
constexpr std::uint8_t kCode = 0xA0;
constexpr SField kArgument{1, 2};
constexpr std::size_t kLength = 3;
} // namespace Reset

namespace ReaderInfoRequest {
constexpr std::uint8_t kCode = 0x58;
constexpr SField kDateTime{1, 14};
constexpr std::size_t kLength = 15;
} // namespace ReaderInfoRequest

namespace KeyRenewalAnswer {
constexpr std::uint8_t kCode = 0x40;
constexpr SField kTradeId{1, 14};
constexpr SField kKey{15, 48};
constexpr std::size_t kLength = 63;
static_assert(kKey.End() == kLength);
} // namespace KeyRenewalAnswer

namespace UpdateDataRequest {
constexpr std::uint8_t kCode = 0x52;
constexpr SField kValue{1, 4};
constexpr std::size_t kLength = 5;
} // namespace UpdateDataRequest

namespace UpdateAnswerRequest {
constexpr std::uint8_t kCode = 0x54;
constexpr SField kTradeId{1, 14};
constexpr SField kCertNo{15, 32};
constexpr SField kField10{47, 10};
constexpr SField kAnswerCode{57, 4};
constexpr SField kSpaces80{61, 80};
constexpr SField kBlock48{141, 48};
constexpr SField kSpaces480{189, 480};
constexpr SField kSpaces2{669, 2};
constexpr SField kBlock64{671, 64};  // 32 bytes from hexadecimal text, then zeros
constexpr SField kBlock32{735, 32};  // 16 bytes from hexadecimal text, then zeros
constexpr std::size_t kLength = 767;
static_assert(kBlock32.End() == kLength);
} // namespace UpdateAnswerRequest

namespace ApprovalAnswer {
constexpr std::uint8_t kCode = 0x20;
constexpr SField kTradeId{1, 14};
constexpr SField kIssuerData{15, 298};
constexpr SField kIndicator{313, 2};
constexpr std::size_t kLength = 315;
static_assert(kIndicator.End() == kLength);
} // namespace ApprovalAnswer

// Response tables: data offsets (frame offset 4 + k).
namespace CardStateReply {
constexpr std::uint8_t kCode = 0x19;
constexpr SField kState{0, 2};
} // namespace CardStateReply

namespace ReaderInfoReply {
constexpr std::uint8_t kCode = 0x59;
constexpr SField kIdentification{0, 32};
constexpr SField kVersion{32, 10};
constexpr SField kInfo2{42, 5};
constexpr SField kInfo3{47, 2};
} // namespace ReaderInfoReply

namespace SelfCheckReply {
constexpr std::uint8_t kCode = 0x51;
constexpr SField kResult{0, 2};
constexpr SField kDetail{2, 20};
} // namespace SelfCheckReply

namespace KeyRenewalReply {
constexpr std::uint8_t kCode = 0x41;
constexpr SField kIdentification{0, 32};
constexpr SField kBlock{32, 128};
constexpr SField kReaderCode{160, 2};
} // namespace KeyRenewalReply

namespace UpdateDataReply {
constexpr std::uint8_t kCode = 0x53;
constexpr SField kIdentification{0, 32};
constexpr SField kVersion{32, 10};
constexpr SField kValue{42, 4};
constexpr SField kBlock{46, 128};
constexpr SField kTail{174, 10};
} // namespace UpdateDataReply

namespace UpdateAnswerReply {
constexpr std::uint8_t kCode = 0x55;
constexpr SField kResult{0, 2};
constexpr SField kMessage{2, 20};
constexpr SField kBlock32{22, 32};
constexpr SField kVersion{54, 10};
constexpr SField kBlock{64, 128};
} // namespace UpdateAnswerReply

namespace ApprovalReply {
constexpr std::uint8_t kCode = 0x21;
constexpr SField kDecision{0, 1};
constexpr SField kBlock{1, 20};
} // namespace ApprovalReply

constexpr std::uint8_t kAcceptCard = 0x22;
constexpr std::uint8_t kEjectCard = 0x24;
constexpr std::uint8_t kQueryCardState = 0x26;
constexpr std::uint8_t kRequestSelfCheck = 0x50;
constexpr std::uint8_t kRequestKeyRenewalData = 0x30;

} // namespace

void CReaderCommands::PutText(std::uint8_t* buffer, SField field, std::string_view value, std::uint8_t fill)
{
    std::memset(buffer + field.offset, fill, field.width);
    if (!value.empty())
        std::memcpy(buffer + field.offset, value.data(), value.size() < field.width ? value.size() : field.width);
}

void CReaderCommands::PutHex(std::uint8_t* buffer, SField field, std::string_view hex, std::uint8_t fill)
{
    std::memset(buffer + field.offset, fill, field.width);
    HexDecode(hex, buffer + field.offset, field.width);
}

void CReaderCommands::Take(SField field, void* out) const
{
    std::memcpy(out, m_link.Data() + field.offset, field.width);
}

std::string CReaderCommands::LocalDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &local);
    return std::string(text, 14);
}

void CReaderCommands::HexEncode(const std::uint8_t* bytes, std::size_t size, char* out)
{
    CHexText::Encode(bytes, size, out, 2 * size);
}

std::size_t CReaderCommands::HexDecode(std::string_view text, std::uint8_t* out, std::size_t outSize)
{
    return CHexText::Decode(text, out, outSize);
}

// ---- acknowledged commands ----

int CReaderCommands::ResetReader()
{
    return m_link.ExchangeAcknowledged(
        [](std::uint8_t* b) {
            b[0] = Reset::kCode;
            PutText(b, Reset::kArgument, "99", ' ');
            return Reset::kLength;
        },
        kAckWaitMs, kCommandPauseMs);
}

int CReaderCommands::AcceptCard()
{
    return m_link.ExchangeAcknowledged(
        [](std::uint8_t* b) {
            b[0] = kAcceptCard;
            return std::size_t{1};
        },
        kAckWaitMs, kCommandPauseMs);
}

int CReaderCommands::EjectCard()
{
    return m_link.ExchangeAcknowledged(
        [](std::uint8_t* b) {
            b[0] = kEjectCard;
            return std::size_t{1};
        },
        kAckWaitMs, 0);
}

// ---- card state ----

int CReaderCommands::QueryCardState()
{
    return m_link.SendOnly([](std::uint8_t* b) {
        b[0] = kQueryCardState;
        return std::size_t{1};
    });
}

int CReaderCommands::ReceiveCardState(char state[2])
{
    const int result = m_link.ReceiveExpected(CardStateReply::kCode, kReplyWaitMs);
    if (result != CReaderLink::kOk)
        return result;
    if (!Covers(CardStateReply::kState.End()))
        return CReaderLink::kBad;
    Take(CardStateReply::kState, state);
    return CReaderLink::kOk;
}

// ---- reader information ----

int CReaderCommands::RequestReaderInfo()
{
    return RequestReaderInfo(LocalDateTime());
}

int CReaderCommands::RequestReaderInfo(std::string_view dateTime14)
{
    return m_link.SendOnly([&](std::uint8_t* b) {
        b[0] = ReaderInfoRequest::kCode;
        PutText(b, ReaderInfoRequest::kDateTime, dateTime14, ' ');
        return ReaderInfoRequest::kLength;
    });
}

int CReaderCommands::ReceiveReaderInfo(SReaderInfo& info)
{
    const int result = m_link.ReceiveExpected(ReaderInfoReply::kCode, kReplyWaitMs);
    if (result != CReaderLink::kOk)
        return result;
    if (!Covers(ReaderInfoReply::kInfo3.End()))
        return CReaderLink::kBad;
    Take(ReaderInfoReply::kIdentification, info.identification);
    Take(ReaderInfoReply::kVersion, info.version);
    Take(ReaderInfoReply::kInfo2, info.info2);
    Take(ReaderInfoReply::kInfo3, info.info3);
    return CReaderLink::kOk;
}

// ---- self-check ----

int CReaderCommands::RequestSelfCheck()
{
    return m_link.SendOnly([](std::uint8_t* b) {
        b[0] = kRequestSelfCheck;
        return std::size_t{1};
    });
}

int CReaderCommands::ReceiveSelfCheck(SSelfCheck& check)
{
    const int result = m_link.ReceiveExpected(SelfCheckReply::kCode, kReplyWaitMs);
    if (result != CReaderLink::kOk)
        return result;
    if (!Covers(SelfCheckReply::kDetail.End()))
        return CReaderLink::kBad;
    Take(SelfCheckReply::kResult, check.result);
    Take(SelfCheckReply::kDetail, check.detail);
    return CReaderLink::kOk;
}

// ---- key renewal ----

int CReaderCommands::RequestKeyRenewalData()
{
    return m_link.SendOnly([](std::uint8_t* b) {
        b[0] = kRequestKeyRenewalData;
        return std::size_t{1};
    });
}

int CReaderCommands::ReceiveKeyRenewalData(SKeyRenewalData& data)
{
    const int result = m_link.ReceiveExpected(KeyRenewalReply::kCode, kKeyDataWaitMs);
    if (result != CReaderLink::kOk)
        return result;
    int outcome = CReaderLink::kBad;
    if (Covers(KeyRenewalReply::kReaderCode.End())) {
        Take(KeyRenewalReply::kIdentification, data.identification);
        Take(KeyRenewalReply::kBlock, data.block);
        Take(KeyRenewalReply::kReaderCode, data.code);
        outcome = CReaderLink::kOk;
    }
    m_link.ClearBuffer(); // key material does not stay in the frame buffer
    return outcome;
}

int CReaderCommands::SendKeyRenewalAnswer(std::string_view tradeId14, std::string_view keyHex96)
{
    const int result = m_link.SendOnly([&](std::uint8_t* b) {
        b[0] = KeyRenewalAnswer::kCode;
        PutText(b, KeyRenewalAnswer::kTradeId, tradeId14, ' ');
        PutHex(b, KeyRenewalAnswer::kKey, keyHex96, ' ');
        return KeyRenewalAnswer::kLength;
    });
    m_link.ClearBuffer();
    return result;
}

// ---- firmware-update authorisation ----

int CReaderCommands::RequestUpdateData(std::string_view value4)
{
    return m_link.SendOnly([&](std::uint8_t* b) {
        b[0] = UpdateDataRequest::kCode;
        PutText(b, UpdateDataRequest::kValue, value4, ' ');
        return UpdateDataRequest::kLength;
    });
}

int CReaderCommands::ReceiveUpdateData(SUpdateData& data)
{
    const int result = m_link.ReceiveExpected(UpdateDataReply::kCode, kReplyWaitMs);
    if (result != CReaderLink::kOk)
        return result;
    int outcome = CReaderLink::kBad;
    if (Covers(UpdateDataReply::kTail.End())) {
        Take(UpdateDataReply::kIdentification, data.identification);
        Take(UpdateDataReply::kVersion, data.version);
        Take(UpdateDataReply::kValue, data.value);
        Take(UpdateDataReply::kBlock, data.block);
        Take(UpdateDataReply::kTail, data.tail);
        outcome = CReaderLink::kOk;
    }
    m_link.ClearBuffer();
    return outcome;
}

int CReaderCommands::SendUpdateAnswer(const SUpdateAnswerRequest& r)
{
    namespace L = UpdateAnswerRequest;
    const int result = m_link.SendOnly([&](std::uint8_t* b) {
        b[0] = L::kCode;
        PutText(b, L::kTradeId, r.tradeId, ' ');
        PutText(b, L::kCertNo, r.certNo, ' ');
        PutText(b, L::kField10, r.field10, ' ');
        PutText(b, L::kAnswerCode, r.answerCode, ' ');
        PutText(b, L::kSpaces80, {}, ' ');
        PutHex(b, L::kBlock48, r.hex96, ' ');
        PutText(b, L::kSpaces480, {}, ' ');
        PutText(b, L::kSpaces2, {}, ' ');
        PutHex(b, SField{L::kBlock64.offset, 32}, r.hex64, 0);
        PutText(b, SField{L::kBlock64.offset + 32, 32}, {}, 0);
        PutHex(b, SField{L::kBlock32.offset, 16}, r.hex32, 0);
        PutText(b, SField{L::kBlock32.offset + 16, 16}, {}, 0);
        return L::kLength;
    });
    m_link.ClearBuffer();
    return result;
}

int CReaderCommands::ReceiveUpdateAnswer(SUpdateAnswer& answer)
{
    const int result = m_link.ReceiveExpected(UpdateAnswerReply::kCode, kReplyWaitMs);
    if (result != CReaderLink::kOk)
        return result;
    int outcome = CReaderLink::kBad;
    if (Covers(UpdateAnswerReply::kBlock.End())) {
        Take(UpdateAnswerReply::kResult, answer.result);
        Take(UpdateAnswerReply::kMessage, answer.message);
        Take(UpdateAnswerReply::kBlock32, answer.block32);
        Take(UpdateAnswerReply::kVersion, answer.version);
        Take(UpdateAnswerReply::kBlock, answer.block);
        outcome = CReaderLink::kOk;
    }
    m_link.ClearBuffer();
    return outcome;
}

// ---- completion of an approved IC transaction ----

int CReaderCommands::SendApprovalAnswer(std::string_view tradeId14, std::string_view issuerHex,
                                        std::string_view indicator2)
{
    if (issuerHex.size() > kIssuerHexMax)
        issuerHex = issuerHex.substr(0, kIssuerHexMax);
    const int result = m_link.SendOnly([&](std::uint8_t* b) {
        b[0] = ApprovalAnswer::kCode;
        PutText(b, ApprovalAnswer::kTradeId, tradeId14, ' ');
        PutHex(b, ApprovalAnswer::kIssuerData, issuerHex, 0);
        PutText(b, ApprovalAnswer::kIndicator, indicator2, ' ');
        return ApprovalAnswer::kLength;
    });
    m_link.ClearBuffer();
    return result;
}

int CReaderCommands::ReceiveApprovalResult(SApprovalResult& approval)
{
    const int result = m_link.ReceiveExpected(ApprovalReply::kCode, kApprovalWaitMs);
    if (result != CReaderLink::kOk)
        return result;
    int outcome = CReaderLink::kBad;
    if (Covers(ApprovalReply::kBlock.End())) {
        Take(ApprovalReply::kDecision, &approval.decision);
        Take(ApprovalReply::kBlock, approval.block);
        outcome = CReaderLink::kOk;
    }
    m_link.ClearBuffer();
    return outcome;
}
