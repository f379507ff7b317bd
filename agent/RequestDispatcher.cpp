#include "agent/RequestDispatcher.h"

#include "agent/PosLayouts.h"
#include "agent/RequestSettings.h"
#include "agent/ResultTexts.h"
#include "platform/Cp949.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/SecureWipe.h"
#include "platform/WipeGuard.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

using Kind = CPosLayouts::Kind;
using L = CPosLayouts;

const char* const kBlank = " ";
const char* const kAgentCaption = "RivarUVEro";

// One request field as the engine gets it: up to its width or an earlier zero byte,
// empty beyond the received bytes.
class CRequestFields {
public:
    explicit CRequestFields(std::string_view request) : m_bytes(request) {}

    std::string operator[](const SWireField& field) const { return std::string(CWireLayout::ReadField(m_bytes, field)); }

private:
    std::string_view m_bytes;
};

// How a reply is made: its layout, the engine record whose same-named fields it copies
// on success (the reply itself where the offsets agree), and where an error message goes.
struct SReplyForm {
    Kind kind;
    const CWireLayout& layout;
    const CWireLayout& record;
    const SWireField& message;
};

// True when `record` has a field of that name, at least as wide, inside the record.
constexpr bool RecordHolds(const CWireLayout& record, const SWireField& field)
{
    for (const SWireField& source : record.Fields())
        if (source.name == field.name)
            return source.width >= field.width && source.End() <= record.Length();
    return false;
}

// True when reply and record fit the dispatcher's buffers and every field the reply
// copies stands in its record.
constexpr bool RecordHoldsReply(const SReplyForm& form)
{
    constexpr std::size_t room = CRequestDispatcher::kEngineOutputSize;
    if (form.layout.Length() > room || form.record.Length() > room)
        return false;
    for (const SWireField& field : form.layout.Fields())
        if (field.fill != EWireFill::Blank && !RecordHolds(form.record, field))
            return false;
    return true;
}

constexpr SReplyForm kApprovalForm{Kind::Approval, L::kApprovalReply, L::kApprovalReply, L::kApprovalReply.At("Message")};
constexpr SReplyForm kCashICForm{Kind::CashIC, L::kCashICReply, L::kCashICReply, L::kCashICReply.At("Message")};
constexpr SReplyForm kChequeForm{Kind::Cheque, L::kChequeReply, L::kChequeRecord, L::kChequeReply.At("Message")};
constexpr SReplyForm kDownloadForm{Kind::Download, L::kDownloadReply, L::kDownloadReply, L::kDownloadReply.At("Message")};
static_assert(RecordHoldsReply(kApprovalForm) && RecordHoldsReply(kCashICForm));
static_assert(RecordHoldsReply(kChequeForm) && RecordHoldsReply(kDownloadForm));

constexpr const SWireField& kAnsCode = L::kReplyHeader.At("AnsCode");

// An error reply: "9999" and the message, cut to its field; a shorter message is
// followed by zero bytes, so the reply ends right after its text.
void WriteErrorReply(char* work, const SWireField& message, const char* utf8Message)
{
    constexpr std::size_t size = CRequestDispatcher::kEngineOutputSize;
    CWireLayout::WriteField(work, size, kAnsCode, "9999");
    SWireField endsAtText = message;
    endsAtText.pad = '\0';
    CWireLayout::WriteField(work, size, endsAtText, CCp949::FromUtf8(utf8Message));
}

// Builds the reply in `work` and copies it to `reply`: on success the reply's fields from
// the engine record in `output`, on a result with a message an error reply, otherwise
// spaces. Both buffers are wiped afterwards: engine records carry card data and key
// material, and nothing of them stays in the agent. Returns `result`.
int Answer(const SReplyForm& form, int result, char* output, char* work, char* reply)
{
    std::memset(work, ' ', form.layout.Length());
    if (result == RZ_OK) {
        for (const SWireField& field : form.layout.Fields())
            if (field.fill != EWireFill::Blank)
                std::memcpy(work + field.offset, output + form.record.Find(field.name)->offset, field.width);
    } else if (const char* message = CResultTexts::ErrorReply(form.kind, result)) {
        WriteErrorReply(work, form.message, message);
    }
    std::memcpy(reply, work, form.layout.Length());
    CSecureWipe::Wipe(output, CRequestDispatcher::kEngineOutputSize);
    CSecureWipe::Wipe(work, CRequestDispatcher::kEngineOutputSize);
    return result;
}

} // namespace

CRequestDispatcher::CRequestDispatcher(const CEngineCalls& calls, CMessagePresenter& presenter)
    : m_calls(calls), m_presenter(presenter)
{
}

int CRequestDispatcher::Dispatch(const char* request, std::size_t received, char* reply)
{
    if (request == nullptr || reply == nullptr || received < 2)
        return 0; // no code: nothing to answer
    const std::string_view bytes(request, received);
    const Kind kind = CPosLayouts::KindOf(bytes);
    if (kind == Kind::None)
        return 0; // a code outside the protocol gets no reply
    std::memset(m_output, ' ', sizeof(m_output));
    CRequestSettings settings;
    settings.Read();
    switch (kind) {
    case Kind::Card: return DispatchCard(request[1], settings, reply);
    case Kind::Approval: return Answer(kApprovalForm, CallAuthIC(bytes, settings), m_output, m_work, reply);
    case Kind::CashIC: return Answer(kCashICForm, CallCashIC(bytes, settings), m_output, m_work, reply);
    case Kind::Cheque: return Answer(kChequeForm, CallBill(bytes, settings), m_output, m_work, reply);
    case Kind::Download: return Answer(kDownloadForm, CallDownLoad(bytes, settings), m_output, m_work, reply);
    case Kind::None: break;
    }
    return 0;
}

int CRequestDispatcher::DispatchCard(char code2, const CRequestSettings& settings, char* reply)
{
    if (code2 == '2') {
        char state[4] = {' ', ' ', ' ', '\0'};
        const int result = m_calls.requestCardState(settings.readerPort, state);
        if (result <= RZ_PORT_NOT_OPENED && result >= RZ_CANCELLED) {
            reply[0] = '9';
            reply[1] = static_cast<char>('0' - result);
        } else {
            reply[0] = state[0];
            reply[1] = state[1];
        }
        return result;
    }
    const int result = code2 == '1' ? m_calls.cardAccept(settings.readerPort) : m_calls.cardEject(settings.readerPort);
    if (const char* message = CResultTexts::CardMessage(result))
        m_presenter.Show(CCp949::FromUtf8(message), kAgentCaption); // the reply waits for the box
    std::memcpy(reply, "00", 2);
    return result;
}

int CRequestDispatcher::CallAuthIC(std::string_view request, const CRequestSettings& settings)
{
    constexpr const CWireLayout& in = L::kApprovalRequest;
    const CRequestFields f(request);
    const std::string code = f[in.At("code")];
    const bool credit = code == "F1" || code == "F2";
    const bool cancel = code == "F2" || code == "H4";
    const bool cashReceipt = !credit;

    const std::string mchData = f[in.At("mch-data")], entryMode = f[in.At("entry-mode")];
    const std::string installment = f[in.At("installment")];
    std::string amount = f[in.At("amount")], serviceCharge = f[in.At("service-charge")], tax = f[in.At("tax")];
    std::string taxFree = f[in.At("tax-free")];
    std::string orgAuNo = cancel ? f[in.At("org-au-no")] : kBlank;
    const std::string orgDate = cancel ? f[in.At("org-date")] : kBlank;
    const std::string purpose = cashReceipt ? f[in.At("purpose")] : kBlank;
    std::string idNumber = cashReceipt ? f[in.At("id-number")] : kBlank;
    const CWipeGuard wipe{&amount, &serviceCharge, &tax, &taxFree, &orgAuNo, &idNumber};
    const std::string cancelReason = code == "H4" ? f[in.At("cancel-reason")] : kBlank;

    return m_calls.authICRequest(
        m_output, settings.readerPort, settings.padPort, settings.ip, settings.hostPort, code.c_str(),
        credit ? settings.padFlag : "0", settings.termId, mchData.c_str(), entryMode.c_str(),
        credit ? installment.c_str() : kBlank, amount.c_str(), serviceCharge.c_str(), tax.c_str(), taxFree.c_str(),
        orgAuNo.c_str(), orgDate.c_str(), purpose.c_str(), idNumber.c_str(), cancelReason.c_str(), kBlank, kBlank,
        kBlank, credit ? "./outfile.bmp" : kBlank, kBlank, credit ? settings.touchFlag : 0,
        credit ? settings.noSignatureAmount : 0);
}

int CRequestDispatcher::CallCashIC(std::string_view request, const CRequestSettings& settings)
{
    constexpr const CWireLayout& in = L::kCashICRequest;
    const CRequestFields f(request);
    const std::string code = f[in.At("code")], mchData = f[in.At("mch-data")];
    const std::string option1 = f[in.At("option1")], option2 = f[in.At("option2")];
    std::string amount = f[in.At("amount")], serviceCharge = f[in.At("service-charge")], tax = f[in.At("tax")];
    std::string taxFree = f[in.At("tax-free")], field8 = f[in.At("field8")], field13 = f[in.At("field13")];
    const CWipeGuard wipe{&amount, &serviceCharge, &tax, &taxFree, &field8, &field13};

    return m_calls.cashICRequest(m_output, settings.readerPort, settings.padPort, settings.ip, settings.hostPort,
                                 code.c_str(), settings.padFlag, settings.termId, mchData.c_str(), option1.c_str(),
                                 option2.c_str(), amount.c_str(), serviceCharge.c_str(), tax.c_str(), taxFree.c_str(),
                                 field8.c_str(), field13.c_str());
}

int CRequestDispatcher::CallBill(std::string_view request, const CRequestSettings& settings)
{
    constexpr const CWireLayout& in = L::kChequeRequest;
    const CRequestFields f(request);
    const std::string mchData = f[in.At("mch-data")];
    std::string b1 = f[in.At("bill1")], b2 = f[in.At("bill2")], b3 = f[in.At("bill3")], b4 = f[in.At("bill4")];
    std::string b5 = f[in.At("bill5")], b6 = f[in.At("bill6")], b7 = f[in.At("bill7")];
    const CWipeGuard wipe{&b1, &b2, &b3, &b4, &b5, &b6, &b7};

    return m_calls.billRequest(m_output, settings.ip, settings.hostPort, settings.termId, mchData.c_str(), b1.c_str(),
                               b2.c_str(), b3.c_str(), b4.c_str(), b5.c_str(), b6.c_str(), b7.c_str());
}

int CRequestDispatcher::CallDownLoad(std::string_view request, const CRequestSettings& settings)
{
    constexpr const CWireLayout& in = L::kDownloadRequest;
    const CRequestFields f(request);
    const std::string termId = f[in.At("term-id")], mchData = f[in.At("mch-data")], version = f[in.At("version")];
    const std::string serialNo = f[in.At("serial-no")], businessNo = f[in.At("business-no")];

    return m_calls.downLoadRequest(m_output, settings.ip, settings.hostPort, termId.c_str(), mchData.c_str(),
                                   version.c_str(), serialNo.c_str(), businessNo.c_str());
}
