#include "engine/reader/ReaderTransactionCommands.h"

#include "engine/reader/ReaderFieldWriter.h"
#include "engine/reader/ReaderTransactionLayouts.h"
#include "platform/TimeStamp.h"
#include "platform/WipedBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

using L = CReaderTransactionLayouts;
using A = CReaderTransactionAnswers;

constexpr int kCardReadAttempts = 4;
constexpr int kCardWaitMs = 1000;
constexpr int kCardAttempts = 3;
constexpr int kPromptPauseMs = 100;
constexpr int kSignaturePauseMs = 300;
constexpr int kSignatureWaitMs = 20000;
constexpr int kSignatureAttempts = 3;
constexpr int kStartAttempts = 3;
// A reader that only ever says "in progress" must not hold the waiting thread for good:
// after this long without a final frame the wait returns as silence and the caller
// polls again (and can stop). A long wait like the others: tests may cut it.
constexpr int kProgressBoundMs = 30000;

std::string_view View(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The four display lines in the place `field` of `request` keeps for them.
void PutLines(const CReaderFieldWriter& request, const SWireField& field,
              const CReaderTransactionCommands::PadLines& lines)
{
    request.Within(field, L::kDisplayLines).PutEach("Line", lines);
}

}  // namespace

CReaderTransactionCommands::CReaderTransactionCommands(CReaderLink& link)
    : m_link(link), m_clock([] { return std::time(nullptr); })
{
}

std::span<const std::uint8_t> CReaderTransactionCommands::ReceivedFrame() const
{
    return {m_link.Buffer(), CReaderFrame::DataOffset + m_link.DataLength()};
}

EReaderResult CReaderTransactionCommands::StartOnPad(const std::function<std::size_t(std::uint8_t*)>& build,
                                                     int attempts)
{
    const EReaderResult result = m_link.ExchangeAcceptedBySilence(build, attempts);
    m_link.ClearBuffer();  // the requests show amounts, card numbers and account fields
    return result;
}

EReaderResult CReaderTransactionCommands::ReceiveFromPad(
    std::uint8_t code, const std::function<EReaderResult(std::span<const std::uint8_t>)>& parse)
{
    const EReaderResult result = m_link.ReceiveExpectedWithNak(code);
    if (result != EReaderResult::Ok)
        return result;
    const EReaderResult parsed = parse(ReceivedFrame());
    m_link.ClearBuffer();
    return parsed;
}

std::size_t CReaderTransactionCommands::BuildCardRead(std::uint8_t* b, std::string_view type, std::string_view amount,
                                                      char entryMode, char option, std::string_view text) const
{
    constexpr const CWireLayout& R = L::kCardRead;
    std::memset(b, 0, CReaderLink::kBufferSize);
    const CReaderFieldWriter request(b, CReaderLink::kBufferSize, R);
    request.Put(R.At("Type"), type);
    request.Put(R.At("Amount"), amount);
    request.Put(R.At("DateTime"), CTimeStamp::Local(m_clock()));
    request.Put(R.At("EntryMode"), std::string_view(&entryMode, 1));
    request.Put(R.At("Option"), std::string_view(&option, 1));
    request.Put(R.At("Kind"), CWireLayout::UpToZero(type) == "06" ? "140" : "006");
    request.Put(R.At("Text"), text);
    return request.End();
}

EReaderResult CReaderTransactionCommands::RequestCardRead(std::string_view type, std::string_view amount,
                                                          char entryMode, char option, std::string_view text)
{
    m_cardWait = SCardWait{};  // the answer to this request is a wait of its own
    return StartOnPad([&](std::uint8_t* b) { return BuildCardRead(b, type, amount, entryMode, option, text); },
                      kCardReadAttempts);
}

// The card-data wait, spread over the calls that return Silence:
// 1. In entry modes "1" and "3" (the pad read the card while the customer signed), once
//    per wait, take a 100 ms look for a waiting 0x11 (taken whole: it carries the card
//    number and, as IC data, the signature); without one, ask for it with the single
//    code 0xA2.
// 2. Receive with a one-second limit: silence returns Silence (the caller polls again); a
//    broken frame, or a final frame too short for its layout, is a failed attempt (Bad
//    after three).
// 3. Copy the frame when its code suits the type (0x11 and 0x13 for IC types, 0x31 and 0x33
//    for "03"); any other code copies nothing.
// 4. 0x34 (in progress) waits on; 0x16 is answered with 0x17 "00", remembered for card
//    block 10 for the rest of the wait, and waits on (for 30 s at most: Silence then);
//    NAK returns OpenFailed; ESC Cancelled and EOT Ended; any other code ends the wait
//    with Ok after dropping what else is on the line.
// A request or answer that cannot go out ends the wait with Bad: the reader would wait
// for it for good.
EReaderResult CReaderTransactionCommands::ReceiveCardData(std::string_view type, char entryMode, SCardData& out)
{
    const EReaderResult result = WaitForCardData(type, entryMode, out);
    if (result != EReaderResult::Silence)
        m_cardWait = SCardWait{};  // the wait is over: the next one starts afresh
    return result;
}

EReaderResult CReaderTransactionCommands::WaitForCardData(std::string_view type, char entryMode, SCardData& out)
{
    if (!m_link.IsOpen())
        return EReaderResult::NotOpen;

    if ((entryMode == '1' || entryMode == '3') && !m_cardWait.requested) {
        // The pad may already hold the card data it read while the customer signed.
        if (m_link.ReceiveReply(m_link.QuietMs()) == EReaderResult::Ok && m_link.Code() == L::kIcCardCode
            && A::ParseIcCardAnswer(ReceivedFrame(), m_cardWait.promptAnswered, out)) {
            m_link.ClearBuffer();
            return EReaderResult::Ok;
        }
        m_link.ClearBuffer();
        if (m_link.SendCode(L::kSignatureRequestCode) != 0)
            return EReaderResult::Bad;
        m_cardWait.requested = true;
    }

    const auto started = std::chrono::steady_clock::now();
    int failures = 0;
    for (;;) {
        const EReaderResult result = m_link.ReceiveReply(m_link.WaitFor(kCardWaitMs));
        m_link.SetLastResult(result);  // the receive's own result, as the link keeps it
        if (result == EReaderResult::Silence) {
            m_link.ClearBuffer();
            return result;
        }
        // A final frame too short for its own layout is as bad as a broken one: its
        // missing fields would otherwise be read from earlier frames or past the buffer.
        const bool usable = result == EReaderResult::Ok
            && A::ParseCardAnswer(type, ReceivedFrame(), m_cardWait.promptAnswered, out);
        if (!usable) {
            m_link.ClearBuffer();
            if (++failures >= kCardAttempts)
                return EReaderResult::Bad;
            continue;
        }

        const std::uint8_t code = m_link.Code();
        if (code == L::kProgressCode || code == L::kPromptCode) {
            if (code == L::kPromptCode) {
                std::uint8_t answer[L::kPromptAnswer.Length()];
                if (m_link.SendFrame(answer, CReaderFieldWriter(answer, sizeof(answer), L::kPromptAnswer).End()) != 0)
                    return EReaderResult::Bad;
                m_cardWait.promptAnswered = true;
                m_link.Pause(kPromptPauseMs);
            }
            const auto bound = std::chrono::milliseconds(m_link.WaitFor(kProgressBoundMs));
            if (std::chrono::steady_clock::now() - started >= bound)
                return EReaderResult::Silence;
            continue;
        }
        if (code == CReaderFrame::Nak)
            return EReaderResult::OpenFailed;
        // The reader or the customer cancelled, or the reader gave up: that is no card
        // data, and a result of 0 would let a flow go on with empty card fields.
        if (code == CReaderFrame::Esc || code == CReaderFrame::Eot) {
            const EReaderResult ended = code == CReaderFrame::Esc ? EReaderResult::Cancelled : EReaderResult::Ended;
            m_link.DiscardInput();
            m_link.ClearBuffer();
            return ended;
        }
        m_link.DiscardInput();
        m_link.ClearBuffer();
        return EReaderResult::Ok;
    }
}

EReaderResult CReaderTransactionCommands::ContinueWithPin(std::span<const std::uint8_t> pinEntry)
{
    constexpr const CWireLayout& R = L::kPinContinue;
    m_cardWait = SCardWait{};  // the card answers the continuation in a wait of its own
    const std::string_view entry = View(pinEntry);
    const std::size_t firstWidth = R.At("First").width;
    const EReaderResult result = m_link.SendOnly([&](std::uint8_t* b) {
        const CReaderFieldWriter request(b, CReaderLink::kBufferSize, R);
        request.Put(R.At("First"), entry.substr(0, std::min(entry.size(), firstWidth)));
        request.Put(R.At("Second"), entry.size() > firstWidth ? entry.substr(firstWidth) : "");
        return request.End();
    });
    m_link.ClearBuffer();
    return result;
}

EReaderResult CReaderTransactionCommands::ContinueWithAccount(std::span<const std::uint8_t> account)
{
    constexpr const CWireLayout& R = L::kAccountContinue;
    m_cardWait = SCardWait{};  // the card answers the continuation in a wait of its own
    const EReaderResult result = m_link.SendOnly([&](std::uint8_t* b) {
        const CReaderFieldWriter request(b, CReaderLink::kBufferSize, R);
        request.Put(R.At("Account"), account);
        return request.End();
    });
    m_link.ClearBuffer();
    return result;
}

EReaderResult CReaderTransactionCommands::StartPinEntry(int kind, const PadLines& lines)
{
    constexpr const CWireLayout& R = L::kPinEntry;
    const char kindChar = kind == 0 ? '0' : kind == 1 ? '1' : static_cast<char>(kind);
    return StartOnPad(
        [&](std::uint8_t* b) {
            const CReaderFieldWriter request(b, CReaderLink::kBufferSize, R);
            request.Put(R.At("Kind"), std::string_view(&kindChar, 1));
            PutLines(request, R.At("Lines"), lines);
            return request.End();
        },
        kStartAttempts);
}

EReaderResult CReaderTransactionCommands::ReceivePinEntry(SEntryAnswer& out)
{
    return ReceiveFromPad(L::kEntryAnswerCode,
                          [&](std::span<const std::uint8_t> frame) { return A::ParseEntryAnswer(frame, out); });
}

EReaderResult CReaderTransactionCommands::StartCardPinEntry(std::string_view cardNumber, const PadLines& lines)
{
    constexpr const CWireLayout& R = L::kCardPinEntry;
    constexpr const CWireLayout& T = L::kCardPinEntryTail;
    // The number up to its first "=", masked digits sent as "0"; at most 40 characters.
    CWipedBuffer<L::kCardNumberCapacity> number;
    std::size_t length = 0;
    for (const char c : cardNumber.substr(0, std::min(cardNumber.size(), number.size()))) {
        if (c == '=' || c == '\0')
            break;
        number.data()[length++] = c == '*' ? '0' : c;
    }
    return StartOnPad(
        [&](std::uint8_t* b) {
            const CReaderFieldWriter request(b, CReaderLink::kBufferSize, R);
            request.Put(R.At("Number"), std::string_view(number.data(), length));
            const CReaderFieldWriter tail(b, CReaderLink::kBufferSize, T, R.At("Number").offset + length);
            PutLines(tail, T.At("Lines"), lines);
            return tail.End();
        },
        kStartAttempts);
}

EReaderResult CReaderTransactionCommands::ReceiveCardPinEntry(SCardPinAnswer& out)
{
    return ReceiveFromPad(L::kCardPinAnswerCode,
                          [&](std::span<const std::uint8_t> frame) { return A::ParseCardPinAnswer(frame, out); });
}

EReaderResult CReaderTransactionCommands::StartAccountSelection(std::string_view title,
                                                                std::span<const std::string_view> fields,
                                                                std::string_view last)
{
    constexpr const CWireLayout& R = L::kAccountSelection;
    constexpr const CWireLayout& T = L::kAccountSelectionTail;
    return StartOnPad(
        [&](std::uint8_t* b) {
            const CReaderFieldWriter request(b, CReaderLink::kBufferSize, R);
            request.Put(R.At("Title"), title);
            // Each field with its own length, closed by FS.
            std::size_t at = request.End();
            for (std::size_t i = 0; i < L::kAccountFieldCount; ++i) {
                const std::string_view field =
                    i < fields.size() ? CWireLayout::UpToZero(fields[i]) : std::string_view();
                const std::size_t n = std::min(field.size(), L::kAccountFieldCapacity);
                std::memcpy(b + at, field.data(), n);
                at += n;
                b[at++] = CReaderFrame::Fs;
            }
            const CReaderFieldWriter tail(b, CReaderLink::kBufferSize, T, at);
            tail.Put(T.At("Last"), last);
            return tail.End();
        },
        kStartAttempts);
}

EReaderResult CReaderTransactionCommands::ReceiveAccountSelection(SAccountAnswer& out)
{
    return ReceiveFromPad(L::kAccountAnswerCode, [&](std::span<const std::uint8_t> frame) {
        A::ParseAccountAnswer(frame, out);
        return EReaderResult::Ok;
    });
}

EReaderResult CReaderTransactionCommands::StartSignature(const PadLines& lines)
{
    constexpr const CWireLayout& R = L::kSignatureStart;
    return StartOnPad(
        [&](std::uint8_t* b) {
            const CReaderFieldWriter request(b, CReaderLink::kBufferSize, R);
            PutLines(request, R.At("Lines"), lines);
            return request.End();
        },
        kStartAttempts);
}

EReaderResult CReaderTransactionCommands::ReceiveSignature(SSignatureData& out)
{
    if (!m_link.IsOpen())
        return EReaderResult::NotOpen;
    for (int attempt = 0; attempt < kSignatureAttempts; ++attempt) {
        m_link.DiscardInput();
        m_link.SendCode(L::kSignatureRequestCode);
        m_link.Pause(m_link.WaitFor(kSignaturePauseMs));
        const EReaderResult result = m_link.ReceiveReply(m_link.WaitFor(kSignatureWaitMs));
        if (result == EReaderResult::Silence) {
            m_link.SendCode(CReaderFrame::Eot);
            return EReaderResult::Silence;
        }
        if (result != EReaderResult::Ok)
            continue;  // a broken frame: ask again
        const std::uint8_t code = m_link.Code();
        if (code == CReaderFrame::Esc)
            return EReaderResult::Cancelled;
        if (code == CReaderFrame::Nak)
            continue;
        if (code != L::kSignatureCode) {
            m_link.ClearBuffer();
            m_link.SendCode(CReaderFrame::Eot);
            return EReaderResult::Bad;
        }
        if (!A::ParseSignatureAnswer(ReceivedFrame(), out)) {
            m_link.ClearBuffer();
            continue;  // shorter than it says: as bad as a broken frame
        }
        m_link.ClearBuffer();
        m_link.SendCode(CReaderFrame::Eot);
        return EReaderResult::Ok;
    }
    m_link.ClearBuffer();
    m_link.SendCode(CReaderFrame::Eot);
    return EReaderResult::Bad;
}

EReaderResult CReaderTransactionCommands::PollReaderEvent(SReaderEvent& out)
{
    if (!m_link.IsOpen())
        return EReaderResult::NotOpen;
    const EReaderResult result = m_link.ReceiveFrame(m_link.QuietMs());
    if (result != EReaderResult::Ok)
        return result;
    const EReaderResult event = A::ParseReaderEvent(ReceivedFrame(), out);
    if (out.cardEvent == '1')
        m_link.ClearBuffer();
    return event;
}
