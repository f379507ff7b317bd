/*
 * Runs the reader's firmware renewal as one chain: FirmwareInfo on the reader, a TMS request to
 * the host built from the kept reply fields, FirmwareAuthorise with fields cut from the host's
 * answer, then, for an accepted "0000" answer, Renew's two file fetches and the updater. Each
 * step's failure is mapped through CExportResults and ends the chain. The reader's kept replies
 * stay readable across every step, because Renew reads them again, and are wiped only when Run
 * returns.
 */
#include "engine/flows/FirmwareFlow.h"

#include "engine/flows/ExportResults.h"
#include "engine/flows/FirmwareRecord.h"
#include "engine/flows/FirmwareUpdater.h"
#include "engine/flows/FlowText.h"
#include "engine/flows/HostExportField.h"
#include "engine/flows/ReaderOps.h"
#include "engine/host/FtpFetch.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostTrade.h"
#include "platform/WipedBuffer.h"

#include <cstring>

namespace {

constexpr const CWireLayout& kRequest = CHostMessageLayouts::kTmsRequest;
constexpr const CWireLayout& kAnswer = CHostMessageLayouts::kTmsResponse;
constexpr std::size_t kSwVersionWidth = 4;

// A field of the host's answer as text: its width, or up to an earlier zero byte.
std::string_view AnswerField(const char* answer, const SWireField& field)
{
    // Stops at a zero byte inside the field, so a zero-padded host field gives shorter text; the
    // answer buffer must outlive every view taken from it.
    return CHostExportField::View(answer + field.offset, field);
}

// Wipes the reader's kept replies when the flow leaves, on every path.
class CWipeReplies {
public:
    explicit CWipeReplies(CReaderOps& ops) : m_ops(ops) {}
    ~CWipeReplies() { m_ops.WipeReplies(); }
    CWipeReplies(const CWipeReplies&) = delete;
    CWipeReplies& operator=(const CWipeReplies&) = delete;

private:
    CReaderOps& m_ops;
};

} // namespace

int CFirmwareFlow::Run(char* result, const char* swVersion, int readerPort, const char* hostIp,
                       std::int32_t hostPort, const char* termId, const char* mchData)
{
    // Constructed first so it is destroyed last: every return below, the early ones included,
    // wipes the kept replies, and only after Renew has read them.
    const CWipeReplies wipeReplies(m_readerOps);
    // Reads at most four bytes and stops at an earlier zero byte; a null version is sent as empty
    // text.
    const std::string_view version =
        swVersion == nullptr ? std::string_view() : std::string_view(swVersion, ::strnlen(swVersion, kSwVersionWidth));
    const EReaderOpsResult info = m_readerOps.FirmwareInfo(readerPort, version);
    if (info != EReaderOpsResult::Ok)
        return CExportResults::FromReaderOps(info);

    const CReaderOps::SFirmwareInfo& fields = m_readerOps.FirmwareInfoFields();
    CHostMessageBuilder::STms request{};
    request.header.tradeType = "T2";
    request.header.termId = CHostExportField::View(termId, kRequest.At("TermID"));
    request.header.mchData = CHostExportField::View(mchData, kRequest.At("MchData"));
    request.certNo = CFlowText::Of(fields.identification);
    request.updateBlock1 = CFlowText::Of(fields.version);
    request.updateValue = CFlowText::Of(fields.value);
    request.updateData = CFlowText::Of(fields.readerDataHex);
    request.updateBlock2 = CFlowText::Of(fields.tail);

    CWipedBuffer<CHostMessageLayouts::kTmsResponseLength> answer;
    // Fills the buffer with spaces, not zeros, so any byte the host leaves unwritten reads as a
    // blank and AnswerField does not cut the field short.
    std::memset(answer.data(), ' ', answer.size());
    m_hostTrade.SetServer(hostIp, hostPort);
    const EHostResult host = m_hostTrade.RequestTms(answer.data(), request);
    if (host != EHostResult::Ok)
        return CExportResults::FromHost(host);

    const char* const a = answer.data();
    CReaderCommands::SUpdateAnswerRequest authorisation;
    authorisation.tradeId = AnswerField(a, kAnswer.At("TrdDate"));
    authorisation.certNo = AnswerField(a, kAnswer.At("CertNo"));
    authorisation.field10 = AnswerField(a, kAnswer.At("ReaderInfo"));
    authorisation.answerCode = AnswerField(a, kAnswer.At("AnsCode"));
    authorisation.hex96 = AnswerField(a, kAnswer.At("ReaderData"));
    authorisation.hex64 = AnswerField(a, kAnswer.At("ReaderData2"));
    authorisation.hex32 = AnswerField(a, kAnswer.At("ReaderData3"));
    const EReaderOpsResult authorised = m_readerOps.FirmwareAuthorise(readerPort, authorisation);

    int outcome = CExportResults::FromReaderOps(authorised);
    // Only an accepted authorisation whose answer code reads exactly "0000" goes on to the fetches
    // and the update; any other code keeps the authorisation's mapped result.
    if (authorised == EReaderOpsResult::Ok && authorisation.answerCode == "0000")
        outcome = Renew(readerPort, a);

    // Reached whenever the host answered, whatever the later steps gave. Both fields are copied at
    // their full width, zero bytes included, into the caller's 145-byte record, and its other
    // bytes stay as they were.
    if (result != nullptr) {
        constexpr const CWireLayout& record = CFirmwareRecord::kLayout;
        record.Write(result, record.Length(), record.At("AnsCode"),
                     std::string_view(a + kAnswer.At("AnsCode").offset, kAnswer.At("AnsCode").width));
        record.Write(result, record.Length(), record.At("Message"),
                     std::string_view(a + kAnswer.At("Message").offset, kAnswer.At("Message").width));
    }
    return outcome;
}

int CFirmwareFlow::Renew(int readerPort, const char* a)
{
    // These are views into Run's answer buffer, which stays alive for the whole call.
    const std::string_view address = AnswerField(a, kAnswer.At("FtpAddress"));
    const std::string_view port = AnswerField(a, kAnswer.At("FtpPort"));
    const std::string_view user = AnswerField(a, kAnswer.At("FtpUser"));
    const std::string_view password = AnswerField(a, kAnswer.At("FtpPassword"));
    const std::string_view file = AnswerField(a, kAnswer.At("FileName"));
    // Two fetches of the same file, as the file server expects them; both must succeed.
    for (int fetch = 0; fetch < 2; ++fetch) {
        const EFtpResult fetched = m_fetch.Fetch(address, port, user, password, file);
        if (fetched != EFtpResult::Ok)
            return CExportResults::FromFetch(fetched);
    }
    // These fields were filled by this Run's FirmwareInfo and FirmwareAuthorise and are still
    // present because the wipe waits for Run to return. value fits updateId's four characters, and
    // field32 and field10 become the key and the block length.
    const CReaderOps::SFirmwareInfo& info = m_readerOps.FirmwareInfoFields();
    const CReaderOps::SFirmwareAuth& auth = m_readerOps.FirmwareAuthFields();
    return CExportResults::FromFirmwareUpdate(m_updater.UpdateReaderFirmware(
        readerPort, CFlowText::Of(info.value), CFlowText::Of(auth.field32), CFlowText::Of(auth.field10)));
}
