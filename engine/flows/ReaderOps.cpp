#include "engine/flows/ReaderOps.h"

#include "config/ConfigStore.h"
#include "engine/host/HostMessageBuilder.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostTrade.h"
#include "platform/SecureWipe.h"

#include <cstring>

namespace {

constexpr int kPortFailed = -1;
constexpr int kResetFailed = -2;
constexpr int kRequestFailed = -3;
constexpr int kReplyFailed = -4;
constexpr int kHostError = -101;
constexpr int kHostTimeout = -102;

// A caller's fixed-width field as a view: at most `width` bytes, up to a zero byte.
std::string_view Field(const char* text, std::size_t width)
{
    if (text == nullptr)
        return {};
    return std::string_view(text, ::strnlen(text, width));
}

// Closes the link when an operation leaves, on every path.
class CPortSession {
public:
    explicit CPortSession(CReaderLink& link) : m_link(link) {}
    ~CPortSession() { m_link.Close(); }
    CPortSession(const CPortSession&) = delete;
    CPortSession& operator=(const CPortSession&) = delete;

private:
    CReaderLink& m_link;
};

// Copies `width` bytes and terminates; `out` holds width + 1.
template <std::size_t N>
void CopyText(char (&out)[N], const char* source, std::size_t width)
{
    static_assert(N > 0);
    const std::size_t n = width < N - 1 ? width : N - 1;
    std::memcpy(out, source, n);
    out[n] = '\0';
}

template <std::size_t N>
void CopyHex(char (&out)[N], const std::uint8_t* bytes, std::size_t size)
{
    static_assert(N > 0);
    const std::size_t n = size * 2 < N ? size : (N - 1) / 2;
    CReaderCommands::HexEncode(bytes, n, out);
    out[2 * n] = '\0';
}

} // namespace

CReaderOps::CReaderOps() = default;

CReaderOps::~CReaderOps()
{
    WipeReplies();
}

void CReaderOps::WipeReplies()
{
    CSecureWipe::Wipe(&m_info, sizeof(m_info));
    CSecureWipe::Wipe(m_cardState);
    CSecureWipe::Wipe(&m_keyData, sizeof(m_keyData));
    CSecureWipe::Wipe(&m_selfCheck, sizeof(m_selfCheck));
    CSecureWipe::Wipe(&m_firmwareInfo, sizeof(m_firmwareInfo));
    CSecureWipe::Wipe(&m_firmwareAuth, sizeof(m_firmwareAuth));
    CSecureWipe::Wipe(&m_secondGeneration, sizeof(m_secondGeneration));
}

int CReaderOps::ReaderInfo(int port)
{
    if (m_link.Open(port, kBaud) != CReaderLink::kOk)
        return kPortFailed;
    CPortSession session(m_link);
    if (m_commands.ResetReader() != CReaderLink::kOk)
        return kResetFailed;
    if (m_commands.RequestReaderInfo() != CReaderLink::kOk)
        return kRequestFailed;
    CReaderCommands::SReaderInfo reply{};
    if (m_commands.ReceiveReaderInfo(reply) != CReaderLink::kOk)
        return kReplyFailed;
    CopyText(m_info.name, reply.identification, sizeof(reply.identification));
    CopyText(m_info.info1, reply.version, sizeof(reply.version));
    // Five reply bytes and the one after them (the first byte of the last field).
    std::memcpy(m_info.info2, reply.info2, sizeof(reply.info2));
    m_info.info2[5] = reply.info3[0];
    CopyText(m_info.info3, reply.info3, sizeof(reply.info3));
    return 0;
}

int CReaderOps::CardAccept(int port)
{
    if (m_link.Open(port, kBaud) != CReaderLink::kOk)
        return kPortFailed;
    CPortSession session(m_link);
    return m_commands.AcceptCard() == CReaderLink::kOk ? 0 : kResetFailed;
}

int CReaderOps::CardState(int port)
{
    if (m_link.Open(port, kBaud) != CReaderLink::kOk)
        return kPortFailed;
    CPortSession session(m_link);
    if (m_commands.QueryCardState() != CReaderLink::kOk)
        return kRequestFailed;
    char state[2];
    if (m_commands.ReceiveCardState(state) != CReaderLink::kOk)
        return kReplyFailed;
    CopyText(m_cardState, state, sizeof(state));
    return 0;
}

int CReaderOps::CardEject(int port)
{
    if (m_link.Open(port, kBaud) != CReaderLink::kOk)
        return kPortFailed;
    CPortSession session(m_link);
    return m_commands.EjectCard() == CReaderLink::kOk ? 0 : kResetFailed;
}

int CReaderOps::KeyData(int port)
{
    if (m_link.Open(port, kBaud) != CReaderLink::kOk)
        return kPortFailed;
    CPortSession session(m_link);
    if (m_commands.ResetReader() != CReaderLink::kOk)
        return kResetFailed;
    if (m_commands.RequestKeyRenewalData() != CReaderLink::kOk)
        return kRequestFailed;
    CReaderCommands::SKeyRenewalData reply{};
    const int received = m_commands.ReceiveKeyRenewalData(reply);
    if (received == CReaderLink::kOk) {
        CopyText(m_keyData.keyId, reply.identification, sizeof(reply.identification));
        CopyText(m_keyData.readerCode, reply.code, sizeof(reply.code));
        CopyHex(m_keyData.keyHex, reply.block, sizeof(reply.block));
    }
    CSecureWipe::Wipe(&reply, sizeof(reply));
    if (received != CReaderLink::kOk)
        return kReplyFailed;
    CConfigStore::WriteTmlcNo(m_keyData.keyId); // the result does not depend on it
    return 0;
}

int CReaderOps::KeyApply(int port, std::string_view hostDateTime14, std::string_view keyHex96)
{
    if (m_link.Open(port, kBaud) != CReaderLink::kOk)
        return kPortFailed;
    CPortSession session(m_link);
    return m_commands.SendKeyRenewalAnswer(hostDateTime14, keyHex96) == CReaderLink::kOk ? 0 : kRequestFailed;
}

int CReaderOps::SelfCheck(int port)
{
    if (m_link.Open(port, kBaud) != CReaderLink::kOk)
        return kPortFailed;
    CPortSession session(m_link);
    if (m_commands.ResetReader() != CReaderLink::kOk)
        return kResetFailed;
    if (m_commands.RequestSelfCheck() != CReaderLink::kOk)
        return kRequestFailed;
    CReaderCommands::SSelfCheck reply{};
    if (m_commands.ReceiveSelfCheck(reply) != CReaderLink::kOk)
        return kReplyFailed;
    CopyText(m_selfCheck.status, reply.result, sizeof(reply.result));
    CopyText(m_selfCheck.message, reply.detail, sizeof(reply.detail));
    return 0;
}

int CReaderOps::FirmwareInfo(int port, std::string_view swVersion4)
{
    if (m_link.Open(port, kBaud) != CReaderLink::kOk)
        return kPortFailed;
    CPortSession session(m_link);
    if (m_commands.ResetReader() != CReaderLink::kOk)
        return kResetFailed;
    if (m_commands.RequestUpdateData(swVersion4) != CReaderLink::kOk)
        return kRequestFailed;
    CReaderCommands::SUpdateData reply{};
    const int received = m_commands.ReceiveUpdateData(reply);
    if (received == CReaderLink::kOk) {
        CopyText(m_firmwareInfo.identification, reply.identification, sizeof(reply.identification));
        CopyText(m_firmwareInfo.version, reply.version, sizeof(reply.version));
        CopyText(m_firmwareInfo.value, reply.value, sizeof(reply.value));
        CopyText(m_firmwareInfo.tail, reply.tail, sizeof(reply.tail));
        CopyHex(m_firmwareInfo.readerDataHex, reply.block, sizeof(reply.block));
    }
    CSecureWipe::Wipe(&reply, sizeof(reply));
    return received == CReaderLink::kOk ? 0 : kReplyFailed;
}

int CReaderOps::FirmwareAuthorise(int port, const CReaderCommands::SUpdateAnswerRequest& answer)
{
    if (m_link.Open(port, kBaud) != CReaderLink::kOk)
        return kPortFailed;
    CPortSession session(m_link);
    if (m_commands.SendUpdateAnswer(answer) != CReaderLink::kOk)
        return kRequestFailed;
    CReaderCommands::SUpdateAnswer reply{};
    const int received = m_commands.ReceiveUpdateAnswer(reply);
    if (received == CReaderLink::kOk) {
        CopyText(m_firmwareAuth.status, reply.result, sizeof(reply.result));
        CopyText(m_firmwareAuth.message, reply.message, sizeof(reply.message));
        CopyText(m_firmwareAuth.field32, reinterpret_cast<const char*>(reply.block32), sizeof(reply.block32));
        CopyText(m_firmwareAuth.field10, reply.version, sizeof(reply.version));
        CopyHex(m_firmwareAuth.readerDataHex, reply.block, sizeof(reply.block));
    }
    CSecureWipe::Wipe(&reply, sizeof(reply));
    return received == CReaderLink::kOk ? 0 : kReplyFailed;
}

int CReaderOps::SecondGeneration(int port, std::string_view approvalDateTime14, std::string_view issuerHex,
                                 std::string_view approved2)
{
    if (m_link.Open(port, kBaud) != CReaderLink::kOk)
        return kPortFailed;
    CPortSession session(m_link);
    if (m_commands.SendApprovalAnswer(approvalDateTime14, issuerHex, approved2) != CReaderLink::kOk)
        return kRequestFailed;
    CReaderCommands::SApprovalResult reply{};
    const int received = m_commands.ReceiveApprovalResult(reply);
    if (received == CReaderLink::kOk) {
        m_secondGeneration.decision[0] = static_cast<char>(reply.decision);
        m_secondGeneration.decision[1] = '\0';
        CopyText(m_secondGeneration.cardData, reinterpret_cast<const char*>(reply.block), sizeof(reply.block));
    }
    CSecureWipe::Wipe(&reply, sizeof(reply));
    return received == CReaderLink::kOk ? 0 : kReplyFailed;
}

int CReaderOps::VerifyRequest(char* result, int port, CHostTrade& host, const char* hostIp, int hostPort,
                              const char* termId, const char* mchData)
{
    constexpr std::size_t kAnswerLength = CHostMessageLayouts::kKeyRenewalResponseLength;
    constexpr std::size_t kHeaderLength = 65;
    constexpr std::size_t kTrdDateOffset = 17, kTrdDateWidth = 14;
    constexpr std::size_t kKeyOffset = 97, kKeyWidth = 96;
    constexpr std::size_t kMessageOffset = 193, kMessageWidth = 32;

    int outcome = KeyData(port);
    if (outcome < 0) {
        WipeReplies();
        return outcome;
    }
    char answer[kAnswerLength];
    std::memset(answer, ' ', sizeof(answer));
    host.SetServer(hostIp, hostPort);
    CHostMessageBuilder::SKeyRenewal request{};
    request.header.tradeType = "F9";
    request.header.termId = Field(termId, 10);
    request.header.mchData = Field(mchData, 20);
    request.certNo = Field(m_keyData.keyId, 32);
    request.keyRenewalData = Field(m_keyData.keyHex, 256);
    const int hostResult = static_cast<int>(host.RenewKey(answer, request));
    WipeReplies(); // the reader's key data has served its purpose
    if (hostResult == -1 || hostResult == -2) {
        CSecureWipe::Wipe(answer);
        return hostResult == -1 ? kHostError : kHostTimeout;
    }
    outcome = hostResult;
    // Only an answer that arrived carries a key for the reader; any other host result
    // ends the renewal with that result and the caller's record untouched.
    if (hostResult == 0) {
        outcome = KeyApply(port, std::string_view(answer + kTrdDateOffset, kTrdDateWidth),
                           std::string_view(answer + kKeyOffset, kKeyWidth));
        if (outcome == 0 && result != nullptr) {
            std::memcpy(result, answer, kHeaderLength);
            std::memcpy(result + kHeaderLength, answer + kMessageOffset, kMessageWidth);
        }
    }
    CSecureWipe::Wipe(answer);
    return outcome;
}
