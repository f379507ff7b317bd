#include "agent/RequestDispatcher.h"

#include "agent/PosLayouts.h"
#include "agent/RequestSettings.h"
#include "platform/Cp949.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/SecureWipe.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kApprovalWidth = 432;
constexpr std::size_t kCashICWidth = 308;
constexpr std::size_t kChequeWidth = 126;
constexpr std::size_t kDownloadWidth = 266;
constexpr std::size_t kHeaderWidth = 61;
constexpr std::size_t kAnsCodeOffset = 61;

const char* const kBlank = " ";
const char* const kAgentCaption = "RivarUVEro";

// One request field, copied up to its width or an earlier zero byte, bounded by what
// was received.
class CRequestFields {
public:
    CRequestFields(const char* request, std::size_t received, const CPosLayout& layout)
        : m_request(request), m_received(received), m_layout(layout) {}

    std::string operator[](const char* key) const
    {
        const CPosField* field = m_layout.Find(key);
        return field != nullptr ? CPosLayouts::Read(m_request, m_received, *field) : std::string();
    }

private:
    const char* m_request;
    std::size_t m_received;
    const CPosLayout& m_layout;
};

// Wipes request field copies (amounts, identification and cheque numbers) when the
// dispatch ends, on every path.
class CWipeOnExit {
public:
    CWipeOnExit(std::initializer_list<std::string*> texts) : m_texts(texts) {}
    ~CWipeOnExit()
    {
        for (std::string* text : m_texts)
            CSecureWipe::Wipe(text->data(), text->size());
    }
    CWipeOnExit(const CWipeOnExit&) = delete;
    CWipeOnExit& operator=(const CWipeOnExit&) = delete;

private:
    std::vector<std::string*> m_texts;
};

// The message of an error reply, or nullptr when the result is not listed.
const char* ErrorMessage(CPosLayouts::Kind kind, int result)
{
    switch (kind) {
    case CPosLayouts::Kind::Approval:
    case CPosLayouts::Kind::CashIC:
        switch (result) {
        case -101: return "승인요구 에러";
        case -102: return "승인요구 Timeout";
        case -1: return "포트 연결 실패";
        case -2: return "초기화 실패";
        case -3: return "요청 실패";
        case -4: return "얻기 실패";
        case -5: return "취소";
        case -8: return kind == CPosLayouts::Kind::Approval ? "거래불가 카드" : "비밀번호 입력횟수 초과";
        default: return nullptr;
        }
    case CPosLayouts::Kind::Cheque:
        switch (result) {
        case -1: return "승인요구 에러";
        case -2: return "승인요구 Timeout";
        default: return nullptr;
        }
    case CPosLayouts::Kind::Download:
        switch (result) {
        case -101: return "승인요구 에러";
        case -102: return "승인요구 Timeout";
        default: return nullptr;
        }
    default:
        return nullptr;
    }
}

const char* ReaderMessage(int result)
{
    switch (result) {
    case -1: return "포트 연결 실패";
    case -2: return "초기화 실패";
    case -3: return "요청 실패";
    case -4: return "얻기 실패";
    case -5: return "취소";
    default: return nullptr;
    }
}

// Builds an error reply in `work` (spaces of `width`): "9999" and the message, which
// ends the reply with its zero byte when it is shorter than its field.
void WriteErrorReply(char* work, std::size_t messageOffset, std::size_t messageWidth, const char* utf8Message)
{
    std::memcpy(work + kAnsCodeOffset, "9999", 4);
    const std::string text = CCp949::FromUtf8(utf8Message);
    if (text.size() >= messageWidth) {
        std::memcpy(work + messageOffset, text.data(), messageWidth);
    } else {
        std::memcpy(work + messageOffset, text.data(), text.size());
        work[messageOffset + text.size()] = '\0';
    }
}

void CopyAt(char* to, const char* from, std::size_t offset, std::size_t width)
{
    std::memcpy(to + offset, from + offset, width);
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
    std::memset(m_output, ' ', sizeof(m_output));
    switch (CPosLayouts::KindOf(std::string_view(request, 2))) {
    case CPosLayouts::Kind::Card: return DispatchCard(request[1], reply);
    case CPosLayouts::Kind::Approval: return DispatchApproval(request, received, reply);
    case CPosLayouts::Kind::CashIC: return DispatchCashIC(request, received, reply);
    case CPosLayouts::Kind::Cheque: return DispatchCheque(request, received, reply);
    case CPosLayouts::Kind::Download: return DispatchDownload(request, received, reply);
    case CPosLayouts::Kind::None: break;
    }
    return 0; // a code outside the protocol gets no reply
}

int CRequestDispatcher::DispatchCard(char code2, char* reply)
{
    CRequestSettings settings;
    settings.Read();
    if (code2 == '2') {
        char state[4] = {' ', ' ', ' ', '\0'};
        const int result = m_calls.requestCardState(settings.readerPort, state);
        if (result <= -1 && result >= -5) {
            reply[0] = '9';
            reply[1] = static_cast<char>('0' - result);
        } else {
            reply[0] = state[0];
            reply[1] = state[1];
        }
        return result;
    }
    const int result = code2 == '1' ? m_calls.cardAccept(settings.readerPort) : m_calls.cardEject(settings.readerPort);
    if (const char* message = ReaderMessage(result))
        m_presenter.Show(CCp949::FromUtf8(message), kAgentCaption); // the reply waits for the box
    std::memcpy(reply, "00", 2);
    return result;
}

int CRequestDispatcher::DispatchApproval(const char* request, std::size_t received, char* reply)
{
    CRequestSettings settings;
    settings.Read();
    const CRequestFields f(request, received, CPosLayouts::ApprovalRequest());
    const std::string code = f["code"];
    const bool credit = code == "F1" || code == "F2";
    const bool cancel = code == "F2" || code == "H4";
    const bool cashReceipt = !credit;

    const std::string mchData = f["mch-data"], entryMode = f["entry-mode"], installment = f["installment"];
    std::string amount = f["amount"], serviceCharge = f["service-charge"], tax = f["tax"];
    std::string taxFree = f["tax-free"];
    std::string orgAuNo = cancel ? f["org-au-no"] : kBlank;
    const std::string orgDate = cancel ? f["org-date"] : kBlank;
    const std::string purpose = cashReceipt ? f["purpose"] : kBlank;
    std::string idNumber = cashReceipt ? f["id-number"] : kBlank;
    const CWipeOnExit wipe{&amount, &serviceCharge, &tax, &taxFree, &orgAuNo, &idNumber};
    const std::string cancelReason = code == "H4" ? f["cancel-reason"] : kBlank;

    const int result = m_calls.authICRequest(
        m_output, settings.readerPort, settings.padPort, settings.ip, settings.hostPort, code.c_str(),
        credit ? settings.padFlag : "0", settings.termId, mchData.c_str(), entryMode.c_str(),
        credit ? installment.c_str() : kBlank, amount.c_str(), serviceCharge.c_str(), tax.c_str(), taxFree.c_str(),
        orgAuNo.c_str(), orgDate.c_str(), purpose.c_str(), idNumber.c_str(), cancelReason.c_str(), kBlank, kBlank,
        kBlank, credit ? "./outfile.bmp" : kBlank, kBlank, credit ? settings.touchFlag : 0,
        credit ? settings.noSignatureAmount : 0);

    std::memset(m_work, ' ', kApprovalWidth);
    if (result == 0) {
        for (const CPosField& field : CPosLayouts::ApprovalReply().fields)
            if (std::strcmp(field.key, "card-area") != 0 && std::strcmp(field.key, "end") != 0)
                CopyAt(m_work, m_output, field.offset, field.width);
    } else if (const char* message = ErrorMessage(CPosLayouts::Kind::Approval, result)) {
        WriteErrorReply(m_work, 103, 32, message);
    }
    std::memcpy(reply, m_work, kApprovalWidth);
    // The record held card data: nothing of it stays in the agent.
    CSecureWipe::Wipe(m_output, kApprovalWidth);
    CSecureWipe::Wipe(m_work, kApprovalWidth);
    return result;
}

int CRequestDispatcher::DispatchCashIC(const char* request, std::size_t received, char* reply)
{
    CRequestSettings settings;
    settings.Read();
    const CRequestFields f(request, received, CPosLayouts::CashICRequest());
    const std::string code = f["code"], mchData = f["mch-data"], option1 = f["option1"], option2 = f["option2"];
    std::string amount = f["amount"], serviceCharge = f["service-charge"], tax = f["tax"];
    std::string taxFree = f["tax-free"], field8 = f["field8"], field13 = f["field13"];
    const CWipeOnExit wipe{&amount, &serviceCharge, &tax, &taxFree, &field8, &field13};

    const int result = m_calls.cashICRequest(m_output, settings.readerPort, settings.padPort, settings.ip,
                                             settings.hostPort, code.c_str(), settings.padFlag, settings.termId,
                                             mchData.c_str(), option1.c_str(), option2.c_str(), amount.c_str(),
                                             serviceCharge.c_str(), tax.c_str(), taxFree.c_str(), field8.c_str(),
                                             field13.c_str());
    std::memset(m_work, ' ', kCashICWidth);
    if (result == 0)
        std::memcpy(m_work, m_output, kCashICWidth);
    else if (const char* message = ErrorMessage(CPosLayouts::Kind::CashIC, result))
        WriteErrorReply(m_work, 135, 64, message);
    std::memcpy(reply, m_work, kCashICWidth);
    CSecureWipe::Wipe(m_output, kCashICWidth);
    CSecureWipe::Wipe(m_work, kCashICWidth);
    return result;
}

int CRequestDispatcher::DispatchCheque(const char* request, std::size_t received, char* reply)
{
    CRequestSettings settings;
    settings.Read();
    const CRequestFields f(request, received, CPosLayouts::ChequeRequest());
    const std::string mchData = f["mch-data"];
    std::string b1 = f["bill1"], b2 = f["bill2"], b3 = f["bill3"], b4 = f["bill4"], b5 = f["bill5"];
    std::string b6 = f["bill6"], b7 = f["bill7"];
    const CWipeOnExit wipe{&b1, &b2, &b3, &b4, &b5, &b6, &b7};

    const int result = m_calls.billRequest(m_output, settings.ip, settings.hostPort, settings.termId, mchData.c_str(),
                                           b1.c_str(), b2.c_str(), b3.c_str(), b4.c_str(), b5.c_str(), b6.c_str(),
                                           b7.c_str());
    std::memset(m_work, ' ', kChequeWidth);
    if (result == 0) {
        CopyAt(m_work, m_output, 0, kHeaderWidth + 4);
        std::memcpy(m_work + 65, m_output + 114, 40);
        std::memcpy(m_work + 105, m_output + 154, 20);
    } else if (const char* message = ErrorMessage(CPosLayouts::Kind::Cheque, result)) {
        WriteErrorReply(m_work, 65, 40, message);
    }
    std::memcpy(reply, m_work, kChequeWidth);
    return result;
}

int CRequestDispatcher::DispatchDownload(const char* request, std::size_t received, char* reply)
{
    CRequestSettings settings;
    settings.Read();
    const CRequestFields f(request, received, CPosLayouts::DownloadRequest());
    const std::string termId = f["term-id"], mchData = f["mch-data"], version = f["version"];
    const std::string serialNo = f["serial-no"], businessNo = f["business-no"];

    const int result = m_calls.downLoadRequest(m_output, settings.ip, settings.hostPort, termId.c_str(),
                                               mchData.c_str(), version.c_str(), serialNo.c_str(), businessNo.c_str());
    std::memset(m_work, ' ', kDownloadWidth);
    if (result == 0) {
        for (const CPosField& field : CPosLayouts::DownloadReply().fields)
            if (std::strcmp(field.key, "end") != 0)
                CopyAt(m_work, m_output, field.offset, field.width);
    } else if (const char* message = ErrorMessage(CPosLayouts::Kind::Download, result)) {
        WriteErrorReply(m_work, 85, 40, message);
    }
    std::memcpy(reply, m_work, kDownloadWidth);
    // The download record carries key material.
    CSecureWipe::Wipe(m_output, sizeof(m_output));
    return result;
}
