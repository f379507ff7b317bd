/*
 * Runs the combined card read and signature on the IC pad over a link the object owns. Run opens
 * and resets the reader and requests the card read. It then shows a CPadStrokeDialog that mirrors
 * the strokes until the window is accepted. After that it receives the card data. For the
 * transaction types whose data is taken, it copies the card blocks into the caller's outputs and
 * the IC data into the signature record, writes the signature file and returns the IC length.
 * Every failure resets the reader where it was reached and closes the link.
 */
#include "engine/windows/PadReadSignWindow.h"

#include "engine/host/SignatureCoding.h"
#include "engine/reader/ReaderCommands.h"
#include "engine/reader/ReaderTransactionCommands.h"
#include "engine/windows/PadStrokeDialog.h"
#include "engine/windows/ReaderOutcome.h"
#include "engine/windows/SignatureSettings.h"
#include "platform/HexText.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

using SCardData = CReaderTransactionCommands::SCardData;

constexpr char kOption = '0';
constexpr std::string_view kReaderText = " ";

// Takes the two mode characters up to the first zero byte; for example, {'0','1','\0'} gives "01"
// and {'0','\0','\0'} gives "0".
std::string_view Mode(const char (&readerMode)[3])
{
    return std::string_view(readerMode, 2).substr(0, std::string_view(readerMode, 2).find('\0'));
}

// Types whose card data and signature are handed back.
bool TakesCardData(std::string_view type)
{
    static constexpr std::string_view kTypes[] = {"01", "02", "04", "05", "07", "08"};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// Each byte becomes two hex characters plus a terminating zero, so a 4-byte block needs a
// 9-character output; the static_assert rejects any other size at compile time.
template <std::size_t N, std::size_t M>
void Hex(const std::uint8_t (&bytes)[N], char (&out)[M])
{
    static_assert(M == 2 * N + 1);
    CHexText::Encode(bytes, N, out, M - 1);
    out[M - 1] = '\0';
}

// Copies all N bytes and then forces the last one to zero, so the output ends at index N-1 even
// when the source fills the whole field.
template <std::size_t N>
void Text(const char (&text)[N], char (&out)[N])
{
    std::memcpy(out, text, N);
    out[N - 1] = '\0';
}

void CopyCard(const SCardData& data, SCardOutputs& card)
{
    Text(data.block1, card.block1);
    Text(data.block2, card.block2);
    Hex(data.block3, card.block3Hex);
    Hex(data.block4, card.block4Hex);
    Hex(data.block5, card.block5Hex);
    Text(data.block6, card.block6);
    Hex(data.block7, card.block7Hex);
    Hex(data.block8, card.block8Hex);
    Text(data.block9, card.block9);
    Text(data.block10, card.block10);
    Text(data.resultCode, card.resultCode);
    for (std::size_t i = 0; i < std::size(data.fields); ++i)
        Text(data.fields[i], card.fields[i]);
}

} // namespace

QString CPadReadSignWindow::WindowText(std::string_view readerMode)
{
    if (readerMode == "01")
        return QString::fromUtf8("(신용IC) 서명해주세요");
    if (readerMode == "02")
        return QString::fromUtf8("(은련IC) 비밀번호입력 후 서명해주세요");
    if (readerMode == "08")
        return QString::fromUtf8("(RF) 서명해주세요");
    if (readerMode == "07")
        return QString::fromUtf8("(IC오류 MSR) 서명해주세요");
    return QString::fromUtf8("서명해주세요");
}

int CPadReadSignWindow::Run(int readerPort, char (&readerMode)[3], std::string_view totalText,
                            std::string_view inputMode, SCardOutputs& card, SSignatureOutputs& signature,
                            std::string_view signFile)
{
    SCardData data; // wiped when built and when it goes
    const SSignatureSettings settings = SSignatureSettings::Read();
    const std::string_view type = Mode(readerMode);
    // An empty input mode is sent to the reader as a space.
    const char entryMode = inputMode.empty() ? ' ' : inputMode.front();

    if (!CReaderOutcome::IsOk(m_link.Open(readerPort, kBaud)))
        return -1;
    CReaderCommands reader(m_link);
    CReaderTransactionCommands commands(m_link);
    if (!CReaderOutcome::IsOk(reader.ResetReader())) {
        m_link.Close();
        return -2;
    }
    if (!CReaderOutcome::IsOk(commands.RequestCardRead(type, totalText, entryMode, kOption, kReaderText))) {
        m_link.Close();
        return -3;
    }

    CPadStrokeDialog::SOptions options;
    options.pad = CPadStrokeDialog::EPad::ReadAndSign;
    options.text = WindowText(type);
    options.popupSeconds = settings.popupSeconds;
    options.autoSignSeconds = settings.autoSignSeconds;
    // The worker reads the pad's events only in entry modes '1' and '3'.
    options.readsEvents = entryMode == '1' || entryMode == '3';
    int closed = QDialog::Rejected;
    {
        CPadStrokeDialog dialog(m_link, options);
        closed = dialog.exec();
    }
    // Any close other than Accepted is reported as -5, before the card data is asked for.
    if (closed != QDialog::Accepted) {
        reader.ResetReader();
        m_link.Close();
        return -5;
    }

    // An IC data area longer than the signature area is no signature the flow can send.
    if (!CReaderOutcome::IsOk(commands.ReceiveCardData(type, entryMode, data)) || data.icTruncated
        || data.icLength > SSignatureOutputs::kCapacity) {
        reader.ResetReader();
        m_link.Close();
        return -4;
    }

    // A type not in TakesCardData still gets replyType filled, but it returns 0 with the card and
    // signature outputs untouched.
    int result = 0;
    // The reader's answer keeps the type it was asked for.
    std::memcpy(card.replyType, readerMode, sizeof(card.replyType) - 1);
    card.replyType[sizeof(card.replyType) - 1] = '\0';
    if (TakesCardData(type)) {
        CopyCard(data, card);
        // icLength was checked against kCapacity above, which bounds the copy into
        // signature.record.
        const std::span<const std::uint8_t> record(data.icData, data.icLength);
        std::copy(record.begin(), record.end(), signature.record);
        signature.length = data.icLength;
        CSignatureCoding::WritePadSignatureFile(record, signFile);
        result = static_cast<int>(data.icLength);
    }
    data.Wipe();
    m_link.Close();
    return result;
}
