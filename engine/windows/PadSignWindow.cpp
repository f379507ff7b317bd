/*
 * Runs the signature on the separate customer pad over a link the object owns. The pad shows the
 * amount line and a prompt while a CPadStrokeDialog mirrors the strokes. After OK, Run receives
 * the signature record. A retry, or a record that cannot be used, resets the pad and starts again
 * with a new dialog. On success the record goes to the bitmap file and to the outputs, with its
 * header and its trailer when there is one.
 */
#include "engine/windows/PadSignWindow.h"

#include "engine/host/SignatureCoding.h"
#include "engine/reader/ReaderCommands.h"
#include "engine/reader/ReaderTransactionCommands.h"
#include "engine/windows/PadStrokeDialog.h"
#include "engine/windows/ReaderOutcome.h"
#include "engine/windows/SignatureSettings.h"
#include "platform/Cp949.h"
#include "platform/SecureWipe.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

constexpr std::size_t kAmountColumns = 10;

} // namespace

// The amount ends at its first zero byte. In CP949 the two label characters take 4 bytes and "원"
// takes 2; for example, "50000" gives 4 bytes of label, 5 spaces, "50000" and 2 bytes, 16 in all.
std::string CPadSignWindow::AmountLine(std::string_view amountText)
{
    const std::string_view amount = amountText.substr(0, amountText.find('\0'));
    static const std::string label = CCp949::FromUtf8("금액");
    static const std::string won = CCp949::FromUtf8("원");
    if (amount.size() > kAmountColumns)
        return label + std::string(amount.substr(0, kAmountColumns + won.size()));
    return label + std::string(kAmountColumns - amount.size(), ' ') + std::string(amount) + won;
}

int CPadSignWindow::Run(int padPort, int baud, std::string_view amountText, SSignatureOutputs& out,
                        std::string_view signFile)
{
    // Wiped first, so every failure hands back emptied outputs.
    out.Wipe();
    const SSignatureSettings settings = SSignatureSettings::Read();

    // Closes any link left open before this port is opened.
    m_link.Close();
    if (!CReaderOutcome::IsOk(m_link.Open(padPort, baud)))
        return -1;

    CReaderCommands reader(m_link);
    CReaderTransactionCommands pad(m_link);
    std::string amountLine = AmountLine(amountText);
    const std::string signHere = CCp949::FromUtf8("  서명해주세요  ");
    const std::string blank(CReaderTransactionCommands::kLineWidth, ' ');
    const CReaderTransactionCommands::PadLines lines = {amountLine, signHere, blank, blank};

    CReaderTransactionCommands::SSignatureData signature;
    int result = 0;
    // Each pass resets the pad and sends the start again, so a retry begins on a fresh pad screen.
    // The dialog belongs to the pass, so leaving the pass stops its worker before the next reset.
    for (;;) {
        if (!CReaderOutcome::IsOk(reader.ResetReader())) {
            result = -2;
            break;
        }
        if (!CReaderOutcome::IsOk(pad.StartSignature(lines))) {
            reader.ResetReader();
            result = -3;
            break;
        }

        CPadStrokeDialog::SOptions options;
        options.pad = CPadStrokeDialog::EPad::Separate;
        options.text = QString::fromUtf8("서명을 해주세요");
        options.popupSeconds = settings.popupSeconds;
        options.autoSignSeconds = settings.autoSignSeconds;
        CPadStrokeDialog dialog(m_link, options);
        const int closed = dialog.exec();
        if (closed != QDialog::Accepted) {
            // A retry shows the window again; any other close that is not Accepted cancels with
            // -5.
            if (dialog.RetryRequested())
                continue;
            reader.ResetReader();
            result = -5;
            break;
        }

        // Wiped before each receive, so nothing from an earlier attempt can pass as this one's
        // record.
        signature.Wipe();
        const bool received = CReaderOutcome::IsOk(pad.ReceiveSignature(signature));
        // A record longer than the signature area is as unusable as a missing one.
        if (received && !signature.truncated && signature.length <= SSignatureOutputs::kCapacity) {
            result = static_cast<int>(signature.length);
            break;
        }
        reader.ResetReader();
    }

    // Only the success break leaves result non-negative; every failure sets a negative value.
    if (result >= 0) {
        const std::span<const std::uint8_t> data(signature.data, signature.length);
        CSignatureCoding::WritePadSignatureFile(data, signFile);
        std::memcpy(out.header, signature.header, sizeof(signature.header));
        std::copy(data.begin(), data.end(), out.record);
        out.length = signature.length;
        if (signature.hasTrailer)
            std::memcpy(out.trailer, signature.trailer, sizeof(signature.trailer));
    }
    signature.Wipe();
    // The amount line holds the amount in clear text and is wiped before it goes.
    CSecureWipe::Wipe(amountLine.data(), amountLine.size());
    m_link.Close();
    return result;
}
