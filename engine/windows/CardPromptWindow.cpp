/*
 * Shows the card prompt while a worker thread waits for the reader's card data, and runs the two
 * continuations and the reset that follow a prompt. ShowCardPrompt opens the port, resets the
 * reader and sends the card request, then shows a dialog titled from PromptText. The worker runs
 * WaitForCard, which sets m_success and closes the dialog when data arrives. After the dialog the
 * result comes from how it ended and from m_success, and CopyPromptOutputs fills the caller's
 * outputs. ContinueAfterPin and ContinueAfterAccount share Continue: one send through a callable,
 * one receive, and a partial copy. m_reader serves the request and every wait.
 */
#include "engine/windows/CardPromptWindow.h"

#include "engine/reader/ReaderCommands.h"
#include "engine/windows/CustomerDialog.h"
#include "engine/windows/WindowApplication.h"
#include "engine/windows/WindowSettings.h"
#include "engine/windows/WindowTexts.h"
#include "engine/windows/WindowWorker.h"
#include "platform/Cp949.h"
#include "platform/HexText.h"
#include "wire/WireLayout.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

namespace {

constexpr int kWidthDlu = 124;
constexpr int kHeightDlu = 62;
constexpr const char* kWorkerName = "rz-card-prompt";
// The card wait itself lasts a second; a try that fails sooner waits out this much.
constexpr std::chrono::milliseconds kPollInterval{100};
constexpr std::size_t kTypeWidth = 2;
constexpr std::size_t kPinContinueWidth = 6;

// Keeps at most two characters of what UpToZero leaves. For example, "08" and "08x" both become
// "08", matching the two-character codes in the lookups below.
std::string TypeOf(std::string_view type)
{
    return std::string(CWireLayout::UpToZero(type).substr(0, kTypeWidth));
}

// "01", "02" and "04" to "10" are read as IC cards; "03" is the cash IC card.
bool IsIcType(std::string_view type)
{
    // "03" is left out of this list because the cash IC card is copied differently in
    // CopyPromptOutputs.
    static constexpr std::string_view kIcTypes[] = {"01", "02", "04", "05", "06", "07", "08", "09", "10"};
    return std::find(std::begin(kIcTypes), std::end(kIcTypes), type) != std::end(kIcTypes);
}

bool IsCashType(std::string_view type) { return type == "03"; }

// Only these two types carry the extra fields into the outputs; every other type leaves them zero.
bool HasFields(std::string_view type) { return type == "02" || type == "03"; }

// Zero-fills the target, then gives Encode only N - 1 bytes of room, so the final byte keeps the
// zero from memset.
template <std::size_t N>
void PutHex(char (&out)[N], const std::uint8_t* bytes, std::size_t size)
{
    static_assert(N > 0);
    std::memset(out, 0, N);
    CHexText::Encode(bytes, size, out, N - 1);
}

}  // namespace

CCardPromptWindow::CCardPromptWindow() = default;

CCardPromptWindow::~CCardPromptWindow() = default;

const CCardPromptWindow::SPromptText& CCardPromptWindow::PromptText(std::string_view type)
{
    // Built once, on the first call, with the texts converted to CP949 a single time; later calls
    // only look them up.
    static const std::map<std::string, SPromptText, std::less<>> kTexts = [] {
        const char* const table[][3] = {
            {"01", "[신용IC]", "카드를 삽입해주세요"},
            {"02", "[은련IC]", "카드를 삽입해주세요"},
            {"03", "[현금IC]", "카드를 삽입해주세요"},
            {"04", "[멤버쉽/포인트]", "카드를 읽혀주세요"},
            {"06", "[현금]", "카드리딩 또는 번호입력"},
            {"07", "[IC오류 MSR]", "카드를 읽혀주세요"},
            {"08", "[RF]", "카드를 대주세요"},
            {"09", "[현금영수증]", "자진발급"},
            {"10", "[은련IC오류 MSR]", "카드를 읽혀주세요"},
        };
        std::map<std::string, SPromptText, std::less<>> texts;
        for (const auto& row : table)
            texts.emplace(row[0], SPromptText{CCp949::FromUtf8(row[1]), CCp949::FromUtf8(row[2])});
        return texts;
    }();
    // Type "05" and types without a text of their own: no title, the insert message.
    static const SPromptText kOther{"", CCp949::FromUtf8("카드를 삽입해주세요")};
    // The same two-character trim as TypeOf. "05" has no row here, so it falls to kOther, like any
    // unknown type.
    const auto it = kTexts.find(CWireLayout::UpToZero(type).substr(0, kTypeWidth));
    return it == kTexts.end() ? kOther : it->second;
}

EWindowResult CCardPromptWindow::ShowCardPrompt(int port, std::string_view type, std::string_view amount, char entryMode,
                                      char option, std::string_view readerText, SCardOutputs& out)
{
    // The time limit is read before anything is opened; the dialog gets it through SetTimeLimit.
    const int limitMs = CWindowSettings::PopupLimitMs();
    // Every failure after the port opens closes the link before returning. A failure here returns
    // at once, with no window shown.
    if (m_link.Open(port, kPromptBaud) != EReaderResult::Ok)
        return EWindowResult::PortNotOpened;
    CReaderCommands commands(m_link);
    if (commands.ResetReader() != EReaderResult::Ok) {
        m_link.Close();
        return EWindowResult::ResetFailed;
    }
    if (m_reader.RequestCardRead(type, amount, entryMode, option, readerText) != EReaderResult::Ok) {
        m_link.Close();
        return EWindowResult::StartFailed;
    }

    // These are set before the worker starts, because WaitForCard reads them from its thread.
    // m_success must be reset because the object is reused across calls.
    m_type = TypeOf(type);
    m_entryMode = entryMode;
    m_success = false;
    m_data.Wipe();
    // This defaults to Rejected. Without a window system no worker runs, m_success stays false,
    // and the call ends with a reset and Cancelled.
    int ending = QDialog::Rejected;
    if (CWindowApplication::Ensure()) {
        const SPromptText& text = PromptText(m_type);
        CCustomerDialog dialog(kWidthDlu, kHeightDlu);
        dialog.AddLine(text.title, true);
        dialog.AddLine(text.message);
        dialog.AddButton(CWindowTexts::Cancel(), false);
        dialog.SetTimeLimit(limitMs);
        CWindowWorker worker;  // declared after the dialog: stopped and joined before it goes
        worker.Start(kWorkerName, [this, &dialog](std::stop_token stop) { WaitForCard(stop, dialog); });
        ending = dialog.exec();
        // Stop comes before m_success and m_data are read, so the worker cannot still be writing
        // them. A cancel can end exec while the worker is polling.
        worker.Stop();
    }

    EWindowResult result = EWindowResult::Ok;
    // The only button cancels, so Accepted comes only from Enter, which gives EndedOtherwise. An
    // arriving card closes through RequestClose, which rejects, so a rejected ending is told apart
    // from a cancel only by m_success.
    if (ending == QDialog::Accepted) {
        result = EWindowResult::EndedOtherwise;
    } else if (!m_success) {
        commands.ResetReader();  // the reader drops the pending card read
        result = EWindowResult::Cancelled;
    } else {
        CopyPromptOutputs(m_type, m_data, out);
    }
    m_data.Wipe();
    m_link.Close();
    return result;
}

void CCardPromptWindow::WaitForCard(std::stop_token stop, CCustomerDialog& dialog)
{
    // Each try passes the same m_type, m_entryMode and m_data, which were set before the worker
    // started.
    const auto receive = [&] { return m_reader.ReceiveCardData(m_type, m_entryMode, m_data); };
    // m_success is set before the close is requested, so once exec returns the main thread sees
    // it.
    if (CWindowWorker::PollForAnswer(stop, receive, kPollInterval, CWindowWorker::EFailures::End)) {
        m_success = true;
        dialog.RequestClose();
    }
}

void CCardPromptWindow::CopyPromptOutputs(std::string_view type, const CReaderTransactionCommands::SCardData& data,
                                          SCardOutputs& out)
{
    // Wiping first means that fields not copied for a type reach the caller as zeros.
    out.Wipe();
    std::memcpy(out.block1, data.block1, sizeof(out.block1));
    std::memcpy(out.block2, data.block2, sizeof(out.block2));
    PutHex(out.block3Hex, data.block3, sizeof(data.block3));
    std::memcpy(out.resultCode, data.resultCode, sizeof(out.resultCode));
    std::memcpy(out.block9, data.block9, sizeof(out.block9));
    std::memcpy(out.block10, data.block10, sizeof(out.block10));
    // IC types get blocks 4 and 5 as hex text, the cash type "03" gets them raw, and an unknown
    // type gets neither. "02" is an IC type and also has fields, so it takes both branches.
    if (IsIcType(type)) {
        PutHex(out.block5Hex, data.block5, sizeof(data.block5));
        PutHex(out.block4Hex, data.block4, sizeof(data.block4));
    } else if (IsCashType(type)) {
        std::memcpy(out.block4, data.block4, sizeof(out.block4));
        std::memcpy(out.block5, data.block5, sizeof(out.block5));
    }
    if (HasFields(type))
        std::memcpy(out.fields, data.fields, sizeof(out.fields));
}

EWindowResult CCardPromptWindow::ContinueAfterPin(int port, std::string_view type, char entryMode, std::string_view pinAnswer,
                                        SCardOutputs& out)
{
    // Only the first six bytes are sent. For example, "1234567" goes as "123456", and a shorter
    // answer goes whole.
    const std::string_view sent = pinAnswer.substr(0, std::min(pinAnswer.size(), kPinContinueWidth));
    return Continue(
        port, type, entryMode,
        [sent](CReaderTransactionCommands& reader) {
            // The lambda captures the view, not a copy. That is enough because Continue runs it
            // before this call returns.
            return reader.ContinueWithPin({reinterpret_cast<const std::uint8_t*>(sent.data()), sent.size()});
        },
        true, out);
}

EWindowResult CCardPromptWindow::ContinueAfterAccount(int port, std::string_view type, char entryMode, std::string_view account,
                                            SCardOutputs& out)
{
    // The account text is sent whole; no trimming happens here.
    return Continue(
        port, type, entryMode,
        [account](CReaderTransactionCommands& reader) {
            return reader.ContinueWithAccount({reinterpret_cast<const std::uint8_t*>(account.data()), account.size()});
        },
        false, out);
}

// withFields is true only on the PIN path. Unlike the prompt, this opens at kContinueBaud and
// sends no reset first.
EWindowResult CCardPromptWindow::Continue(int port, std::string_view type, char entryMode, const FSend& send, bool withFields,
                                SCardOutputs& out)
{
    if (m_link.Open(port, kContinueBaud) != EReaderResult::Ok)
        return EWindowResult::PortNotOpened;
    if (send(m_reader) != EReaderResult::Ok) {
        m_link.Close();
        return EWindowResult::StartFailed;
    }
    m_data.Wipe();
    EWindowResult result = EWindowResult::EndedOtherwise;
    // A single receive: if no card data comes from it, the result stays EndedOtherwise.
    if (m_reader.ReceiveCardData(TypeOf(type), entryMode, m_data) == EReaderResult::Ok) {
        // Only these fields: the flow keeps the rest of the prompt's outputs.
        std::memcpy(out.block4, m_data.block4, sizeof(out.block4));
        std::memcpy(out.block5, m_data.block5, sizeof(out.block5));
        std::memcpy(out.resultCode, m_data.resultCode, sizeof(out.resultCode));
        if (withFields)
            std::memcpy(out.fields, m_data.fields, sizeof(out.fields));
        result = EWindowResult::Ok;
    }
    m_data.Wipe();
    m_link.Close();
    return result;
}

void CCardPromptWindow::ResetReaderAfterCancel(int port)
{
    m_link.Open(port, kResetBaud);  // a port that did not open fails the reset quietly
    // The reset is attempted whether or not the port opened, and the link is closed either way.
    CReaderCommands(m_link).ResetReader();
    m_link.Close();
}
