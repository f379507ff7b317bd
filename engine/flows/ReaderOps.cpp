/*
 * Carries out the reader maintenance operations, each as one RunSession call whose steps are
 * lambdas over CReaderCommands; the first step that fails decides the result and stops the rest.
 * Replies arrive in local structures. Only on success are they copied into m_kept as
 * zero-terminated text or upper-case hex, where the getters and the flows read them until that
 * operation next succeeds or WipeReplies runs. Replies carrying key or firmware data are wiped by
 * a CWipeGuard whatever the outcome. VerifyRequest chains KeyData, the host's RenewKey and
 * KeyApply, reading its request out of m_kept before wiping it.
 */
#include "engine/flows/ReaderOps.h"

#include "config/ConfigStore.h"
#include "engine/flows/HostExportField.h"
#include "engine/flows/KeyRenewalRecord.h"
#include "engine/host/HostMessageBuilder.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostTrade.h"
#include "engine/reader/ReaderPortSession.h"
#include "platform/SecureWipe.h"
#include "platform/WipeGuard.h"
#include "platform/WipedBuffer.h"

#include <cstring>

namespace {

using R = EReaderOpsResult;

// A reply field as text: its bytes, then a terminator (`out` holds one more byte).
template <std::size_t N, typename TByte, std::size_t Width>
void CopyText(char (&out)[N], const TByte (&field)[Width])
{
    // Checks at compile time that the text array is exactly one byte wider than the reply field,
    // e.g. a 32-byte identification into the 33-byte name, so the copy and the terminator always
    // fit.
    static_assert(sizeof(TByte) == 1 && N == Width + 1);
    std::memcpy(out, field, Width);
    out[Width] = '\0';
}

// A reply block as upper-case hexadecimal text and a terminator.
template <std::size_t N, std::size_t Size>
void CopyHex(char (&out)[N], const std::uint8_t (&block)[Size])
{
    // The output needs two characters per byte plus the terminator: a 128-byte block needs a
    // 257-byte field such as keyHex or readerDataHex, and the terminator goes after the 2 * Size
    // encoded characters.
    static_assert(N == 2 * Size + 1);
    CReaderCommands::HexEncode(block, Size, out);
    out[2 * Size] = '\0';
}

constexpr const CWireLayout& kRequest = CHostMessageLayouts::kKeyRenewalRequest;
constexpr const CWireLayout& kAnswer = CHostMessageLayouts::kKeyRenewalResponse;

// A field of the host's key renewal answer, as the bytes it holds.
std::string_view AnswerField(const char* answer, const SWireField& field)
{
    // Takes the field's full width, zero bytes included, with no stop at a terminator.
    return std::string_view(answer + field.offset, field.width);
}

// The host's result of the key renewal exchange.
R FromHost(EHostResult hostResult)
{
    // A timeout and a missing certification number each get their own result; Failed breaks out to
    // the shared HostFailed return, as does any value not listed.
    switch (hostResult) {
    case EHostResult::Ok:
        return R::Ok;
    case EHostResult::TimedOut:
        return R::HostTimedOut;
    case EHostResult::NoCertNo:
        return R::NotSent;
    case EHostResult::Failed:
        break;
    }
    return R::HostFailed;
}

} // namespace

CReaderOps::CReaderOps() = default;

CReaderOps::~CReaderOps()
{
    WipeReplies();
}

void CReaderOps::WipeReplies()
{
    CSecureWipe::Wipe(&m_kept, sizeof(m_kept));
}

EReaderOpsResult CReaderOps::RunSession(int port, const SSession& session)
{
    if (m_link.Open(port, kBaud) != EReaderResult::Ok)
        return R::PortNotOpened;
    // Declared only after the open succeeded, so the close at scope exit covers every later return
    // but never a port that failed to open.
    const CReaderPortSession closing(m_link);
    // An empty std::function tests false, so a missing step is skipped; the first failing step
    // returns at once, e.g. a failed reset means no request is sent.
    if (session.command && session.command() != EReaderResult::Ok)
        return R::ReaderFailed;
    if (session.request && session.request() != EReaderResult::Ok)
        return R::NotSent;
    if (session.reply && session.reply() != EReaderResult::Ok)
        return R::ReplyWrong;
    return R::Ok;
}

CReaderOps::FStep CReaderOps::Reset()
{
    return [this] { return m_commands.ResetReader(); };
}

EReaderOpsResult CReaderOps::ReaderInfo(int port)
{
    CReaderCommands::SReaderInfo reply{};
    const R result = RunSession(port, {.command = Reset(),
                                       .request = [&] { return m_commands.RequestReaderInfo(); },
                                       .reply = [&] { return m_commands.ReceiveReaderInfo(reply); }});
    if (result != R::Ok)
        return result;
    SReaderInfo& info = m_kept.info;
    CopyText(info.name, reply.identification);
    CopyText(info.info1, reply.version);
    // Five reply bytes and the one after them (the first byte of the last field).
    std::memcpy(info.info2, reply.info2, sizeof(reply.info2));
    info.info2[5] = reply.info3[0];
    CopyText(info.info3, reply.info3);
    return R::Ok;
}

EReaderOpsResult CReaderOps::CardAccept(int port)
{
    return RunSession(port, {.command = [this] { return m_commands.AcceptCard(); }});
}

EReaderOpsResult CReaderOps::CardState(int port)
{
    // The reply step fills this array. It is copied into the kept three-byte field only on Ok, so
    // a failed session leaves the earlier state text in place.
    char state[2];
    const R result = RunSession(port, {.request = [this] { return m_commands.QueryCardState(); },
                                       .reply = [&] { return m_commands.ReceiveCardState(state); }});
    if (result == R::Ok)
        CopyText(m_kept.cardState, state);
    return result;
}

EReaderOpsResult CReaderOps::CardEject(int port)
{
    return RunSession(port, {.command = [this] { return m_commands.EjectCard(); }});
}

EReaderOpsResult CReaderOps::KeyData(int port)
{
    CReaderCommands::SKeyRenewalData reply{};
    // The local reply holds the reader's key block, and the guard wipes it at scope exit on every
    // path; the copy in m_kept lives until WipeReplies.
    const CWipeGuard wipeReply(&reply, sizeof(reply));
    const R result = RunSession(port, {.command = Reset(),
                                       .request = [this] { return m_commands.RequestKeyRenewalData(); },
                                       .reply = [&] { return m_commands.ReceiveKeyRenewalData(reply); }});
    if (result != R::Ok)
        return result;
    SKeyData& key = m_kept.keyData;
    CopyText(key.keyId, reply.identification);
    CopyText(key.readerCode, reply.code);
    CopyHex(key.keyHex, reply.block);
    CConfigStore::WriteTmlcNo(key.keyId); // the result does not depend on it
    return R::Ok;
}

EReaderOpsResult CReaderOps::KeyApply(int port, std::string_view hostDateTime14, std::string_view keyHex96)
{
    // Runs only a request step, with no reset before it and no reply read after it; the port is
    // still opened and closed around it.
    return RunSession(port, {.request = [&] { return m_commands.SendKeyRenewalAnswer(hostDateTime14, keyHex96); }});
}

EReaderOpsResult CReaderOps::SelfCheck(int port)
{
    CReaderCommands::SSelfCheck reply{};
    const R result = RunSession(port, {.command = Reset(),
                                       .request = [this] { return m_commands.RequestSelfCheck(); },
                                       .reply = [&] { return m_commands.ReceiveSelfCheck(reply); }});
    if (result == R::Ok) {
        CopyText(m_kept.selfCheck.status, reply.result);
        CopyText(m_kept.selfCheck.message, reply.detail);
    }
    return result;
}

EReaderOpsResult CReaderOps::FirmwareInfo(int port, std::string_view swVersion4)
{
    CReaderCommands::SUpdateData reply{};
    const CWipeGuard wipeReply(&reply, sizeof(reply));
    const R result = RunSession(port, {.command = Reset(),
                                       .request = [&] { return m_commands.RequestUpdateData(swVersion4); },
                                       .reply = [&] { return m_commands.ReceiveUpdateData(reply); }});
    if (result != R::Ok)
        return result;
    SFirmwareInfo& info = m_kept.firmwareInfo;
    CopyText(info.identification, reply.identification);
    CopyText(info.version, reply.version);
    CopyText(info.value, reply.value);
    CopyText(info.tail, reply.tail);
    CopyHex(info.readerDataHex, reply.block);
    return R::Ok;
}

EReaderOpsResult CReaderOps::FirmwareAuthorise(int port, const CReaderCommands::SUpdateAnswerRequest& answer)
{
    CReaderCommands::SUpdateAnswer reply{};
    const CWipeGuard wipeReply(&reply, sizeof(reply));
    const R result = RunSession(port, {.request = [&] { return m_commands.SendUpdateAnswer(answer); },
                                       .reply = [&] { return m_commands.ReceiveUpdateAnswer(reply); }});
    if (result != R::Ok)
        return result;
    SFirmwareAuth& auth = m_kept.firmwareAuth;
    CopyText(auth.status, reply.result);
    CopyText(auth.message, reply.message);
    // field32 and field10 are kept as text because the firmware flow hands them to the updater as
    // the key and the block length.
    CopyText(auth.field32, reply.block32);
    CopyText(auth.field10, reply.version);
    CopyHex(auth.readerDataHex, reply.block);
    return R::Ok;
}

EReaderOpsResult CReaderOps::SecondGeneration(int port, std::string_view approvalDateTime14,
                                              std::string_view issuerHex, std::string_view approved2)
{
    CReaderCommands::SApprovalResult reply{};
    const CWipeGuard wipeReply(&reply, sizeof(reply));
    const R result = RunSession(
        port, {.request = [&] { return m_commands.SendApprovalAnswer(approvalDateTime14, issuerHex, approved2); },
               .reply = [&] { return m_commands.ReceiveApprovalResult(reply); }});
    if (result != R::Ok)
        return result;
    // The single result byte becomes one-character text, with the terminator added by hand.
    m_kept.secondGeneration.decision[0] = static_cast<char>(reply.decision);
    m_kept.secondGeneration.decision[1] = '\0';
    CopyText(m_kept.secondGeneration.cardData, reply.block);
    return R::Ok;
}

EReaderOpsResult CReaderOps::VerifyRequest(char* result, int port, CHostTrade& host, const char* hostIp,
                                           int hostPort, const char* termId, const char* mchData)
{
    // A failure here returns before any contact with the host; the wipe clears whatever earlier
    // operations left kept.
    const R keyData = KeyData(port);
    if (keyData != R::Ok) {
        WipeReplies();
        return keyData;
    }
    CWipedBuffer<CHostMessageLayouts::kKeyRenewalResponseLength> answer;
    // Fills the whole answer with spaces before the exchange, so bytes the host does not send read
    // as blanks, not leftovers.
    std::memset(answer.data(), ' ', answer.size());
    host.SetServer(hostIp, hostPort);
    CHostMessageBuilder::SKeyRenewal request{};
    request.header.tradeType = "F9";
    request.header.termId = CHostExportField::View(termId, kRequest.At("TermID"));
    request.header.mchData = CHostExportField::View(mchData, kRequest.At("MchData"));
    // certNo and keyRenewalData are views into m_kept.keyData, cut at the request fields' widths
    // or an earlier zero byte; they stay valid only until the wipe below.
    request.certNo = CHostExportField::View(m_kept.keyData.keyId, kRequest.At("CertNo"));
    request.keyRenewalData = CHostExportField::View(m_kept.keyData.keyHex, kRequest.At("KeyRenewalData"));
    const R hostResult = FromHost(host.RenewKey(answer.data(), request));
    // Must follow RenewKey: wiping any earlier would zero the bytes the request still points at.
    WipeReplies(); // the reader's key data has served its purpose
    // Only an answer that arrived carries a key for the reader; any other host result
    // ends the renewal with that result and the caller's record untouched.
    if (hostResult != R::Ok)
        return hostResult;
    // Both fields are taken at full width from the answer buffer, which lives across KeyApply
    // until this call returns.
    const std::string_view hostDateTime = AnswerField(answer.data(), kAnswer.At("TrdDate"));
    const R applied = KeyApply(port, hostDateTime, AnswerField(answer.data(), kAnswer.At("KeyData")));
    // A failed apply or a null result leaves the caller's record untouched. On success the 97-byte
    // record gets the answer's header bytes, then its message.
    if (applied == R::Ok && result != nullptr) {
        constexpr const CWireLayout& record = CKeyRenewalRecord::kLayout;
        record.Write(result, record.Length(), record.At("Header"),
                     std::string_view(answer.data(), CHostMessageLayouts::kHeaderLength));
        record.Write(result, record.Length(), record.At("Message"), AnswerField(answer.data(), kAnswer.At("Message")));
    }
    return applied;
}
