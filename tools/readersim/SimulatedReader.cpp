/*
 * Decides what the simulated reader sends for each engine frame. OnFrame counts occurrences per
 * code, Answer builds the steps (sends, pauses, prompt waits) from the scenario, and ApplyFault
 * may prefix or replace them. Answer data is built on wire layouts by Data and wrapped by Frame.
 * State carries across calls: the list indexes advanced by Next, the active card and its last
 * frame (m_cardFinal), the read-and-sign flag, and the chosen signature. The SReaction flags tell
 * the caller to drop pending steps, resend the last good frame or end a prompt wait.
 */
#include "tools/readersim/SimulatedReader.h"

#include "engine/reader/ReaderCommandLayouts.h"
#include "engine/reader/ReaderFieldReader.h"
#include "engine/reader/ReaderFieldWriter.h"
#include "engine/reader/ReaderFrame.h"
#include "engine/reader/ReaderTransactionLayouts.h"
#include "tools/readersim/ReaderSimSignature.h"

#include <algorithm>
#include <cstdio>

namespace {

using Bytes = CSimulatedReader::Bytes;
using SStep = CSimulatedReader::SStep;
using Values = std::vector<std::string_view>;
using C = CReaderCommandLayouts;
using T = CReaderTransactionLayouts;

constexpr std::uint8_t kPenLifted = 239;

// constexpr so it can serve as a case label in Answer's switch.
constexpr std::uint8_t Code(const CWireLayout& request)
{
    return CReaderFieldReader::RequestCode(request);
}
// How long a prompt waits for the engine's prompt answer before Run() goes on without it.
constexpr int kPromptAnswerWaitMs = 3000;
// The pause before each answer to a continuation request.
constexpr int kContinueDelayMs = 300;

// A view, not a copy: the Bytes must outlive every use of the view, which holds for Data's calls
// here.
std::string_view V(const Bytes& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The data of an answer on its table: `values` fill the fields that are not constants, in
// the table's order, each cut or padded with the field's pad byte; the constants (the
// separators) come from the table.
Bytes Data(const CWireLayout& layout, const Values& values)
{
    // The buffer also holds the Base bytes in front of the data, so the writer can use the
    // layout's own offsets; that prefix is cut off on return.
    Bytes frame(layout.Base() + layout.Length());
    const CReaderFieldWriter data(frame.data(), frame.size(), layout);
    std::size_t next = 0;
    for (const SWireField& field : layout.Fields())
        if (field.fill != EWireFill::Fixed && next < values.size())
            data.Put(field, values[next++]);
    return Bytes(frame.begin() + static_cast<long>(layout.Base()), frame.end());
}

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A field of a request (its data after the code byte) as text.
std::string Field(std::span<const std::uint8_t> data, const CWireLayout& request, const SWireField& field)
{
    // The code byte is put back in front, so the field reader gets the whole payload its layout
    // describes.
    Bytes payload{CReaderFieldReader::RequestCode(request)};
    payload.insert(payload.end(), data.begin(), data.end());
    return std::string(CReaderFieldReader(payload, request).Bytes(field));
}

std::string TwoDigits(std::size_t value)
{
    char text[8];
    // Kept to two digits by modulo: 7 gives "07", 123 gives "23".
    std::snprintf(text, sizeof(text), "%02zu", value % 100);
    return text;
}

// A big-endian two-byte length.
std::string Number16(std::size_t value)
{
    // 300 gives the bytes 0x01 and 0x2C; a zero byte is kept, since the string is built from two
    // explicit chars.
    return {static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)};
}

// The list answers (0x13, 0x33): the first field, then the scenario's fields in turn.
Bytes ListData(const CWireLayout& layout, std::string_view first, const std::vector<Bytes>& fields)
{
    // The first value fills the first variable field, then each scenario field fills the next one
    // in turn.
    Values values = {first};
    for (const Bytes& field : fields)
        values.push_back(V(field));
    return Data(layout, values);
}

}  // namespace

CSimulatedReader::CSimulatedReader(CReaderSimScenario scenario)
    : m_scenario(std::move(scenario))
{
}

Bytes CSimulatedReader::Frame(std::uint8_t code, std::span<const std::uint8_t> data)
{
    return CReaderFrame::Build(code, data);
}

Bytes CSimulatedReader::Corrupted(const Bytes& frame)
{
    // XOR with a nonzero mask always changes the last byte, which the notes call the check byte.
    Bytes bad = frame;
    if (!bad.empty())
        bad.back() ^= 0x5A;
    return bad;
}

std::string CSimulatedReader::CodeName(std::uint8_t code)
{
    // Names are only for log notes; any other code shows as "unknown".
    switch (code) {
    case 0x04: return "EOT";
    case 0x06: return "ACK";
    case 0x15: return "NAK";
    case 0x1B: return "ESC";
    case 0x10: return "RequestCardRead";
    case 0x11: return "IC card data";
    case 0x13: return "fallback card data";
    case 0x16: return "prompt";
    case 0x17: return "prompt answer";
    case 0x18: return "ContinueWithPin";
    case 0x19: return "card state";
    case 0x20: return "SendApprovalAnswer";
    case 0x21: return "approval result";
    case 0x22: return "AcceptCard";
    case 0x24: return "EjectCard";
    case 0x26: return "QueryCardState";
    case 0x30: return "RequestKeyRenewalData";
    case 0x31: return "cash IC card data";
    case 0x32: return "ContinueWithAccount";
    case 0x33: return "cash IC account list";
    case 0x34: return "in progress";
    case 0x40: return "SendKeyRenewalAnswer";
    case 0x41: return "key renewal data";
    case 0x50: return "RequestSelfCheck";
    case 0x51: return "self-check result";
    case 0x52: return "RequestUpdateData";
    case 0x53: return "update data";
    case 0x54: return "SendUpdateAnswer";
    case 0x55: return "update answer";
    case 0x56: return "SendFirmwareBlock";
    case 0x57: return "firmware block answer";
    case 0x58: return "RequestReaderInfo";
    case 0x59: return "reader information";
    case 0xA0: return "ResetReader";
    case 0xA1: return "StartSignature";
    case 0xA2: return "ReceiveSignature";
    case 0xA3: return "StartPinEntry";
    case 0xA4: return "StartCardPinEntry";
    case 0xB2: return "signature";
    case 0xB3: return "entry answer";
    case 0xB4: return "card PIN block";
    case 0xC3: return "StartAccountSelection";
    case 0xD3: return "account choice";
    default: return "unknown";
    }
}

template <typename T>
const T& CSimulatedReader::Next(const std::vector<T>& list, std::size_t& index)
{
    // Clamped to the last entry, so a two-item list gives items 0, 1, 1, 1 and so on. The list
    // must not be empty.
    const T& item = list[std::min(index, list.size() - 1)];
    ++index;
    return item;
}

void CSimulatedReader::AddSend(std::vector<SStep>& steps, const Bytes& frame, const std::string& note)
{
    SStep step;
    step.bytes = frame;
    // good is set so that a NAK from the engine can ask for exactly this frame again.
    step.good = frame;
    step.note = note;
    steps.push_back(std::move(step));
}

void CSimulatedReader::AddStrokes(std::vector<SStep>& steps, const std::vector<CReaderSimScenario::SStroke>& strokes,
                                  int pointDelayMs)
{
    // Each point becomes one status frame, with a pause after it when pointDelayMs is positive;
    // the lift frame gets that pause as well.
    auto status = [&](std::uint8_t x, std::uint8_t y, const std::string& note) {
        SStep step;
        step.bytes = CReaderFrame::BuildStatus(CReaderFrame::StatusMarkB1, x, y);
        step.note = note;
        steps.push_back(std::move(step));
        if (pointDelayMs > 0)
            steps.push_back(SStep{SStep::EKind::Pause, {}, {}, pointDelayMs, {}});
    };
    for (const auto& stroke : strokes) {
        for (const auto& [x, y] : stroke.points)
            status(static_cast<std::uint8_t>(std::clamp(x, 0, 127)), static_cast<std::uint8_t>(std::clamp(y, 0, 63)),
                   "pen at " + std::to_string(x) + "," + std::to_string(y));
        if (stroke.lift)
            status(kPenLifted, kPenLifted, "pen lifted");
        // The pause after a stroke comes after its lift frame.
        if (stroke.pauseMs > 0)
            steps.push_back(SStep{SStep::EKind::Pause, {}, {}, stroke.pauseMs, {}});
    }
}

void CSimulatedReader::AddDeferred(std::vector<SStep>& steps, const CReaderSimScenario::SDeferred& deferred,
                                   const Bytes& answer, const std::string& note)
{
    // Order of the steps: delay, raw extra bytes, status flood, progress frames, prompt and its
    // wait, corrupted copies, then the answer or what replaces it.
    if (deferred.delayMs > 0)
        steps.push_back(SStep{SStep::EKind::Pause, {}, {}, deferred.delayMs, {}});
    for (const Bytes& raw : deferred.before)
        steps.push_back(SStep{SStep::EKind::Send, raw, {}, 0, "extra bytes"});
    // A flood: one status frame each millisecond, as fast as a busy line carries them.
    for (int ms = 0; ms < deferred.statusFloodMs; ++ms) {
        steps.push_back(SStep{SStep::EKind::Send, CReaderFrame::BuildStatus(CReaderFrame::StatusMarkB1, 0x10, 0x20), {}, 0,
                              ms == 0 ? "status flood" : ""});
        steps.push_back(SStep{SStep::EKind::Pause, {}, {}, 1, {}});
    }
    for (int i = 0; i < deferred.progress; ++i) {
        // Stages count from "01".
        const std::string stage = TwoDigits(static_cast<std::size_t>(i + 1));
        AddSend(steps, Frame(T::kProgressCode, Data(T::kProgress, {stage})), "in progress " + stage);
    }
    if (deferred.prompt) {
        AddSend(steps, Frame(T::kPromptCode), "prompt");
        // Ended early when OnFrame sees the prompt answer; otherwise Run() goes on after 3000 ms.
        steps.push_back(SStep{SStep::EKind::WaitAnswer, {}, {}, kPromptAnswerWaitMs, {}});
    }
    for (int i = 0; i < deferred.badFrames; ++i)
        steps.push_back(SStep{SStep::EKind::Send, Corrupted(answer), {}, 0, note + " with a bad check byte"});
    if (deferred.replace == "nak")
        AddSend(steps, Frame(CReaderFrame::Nak), "NAK instead of " + note);
    else if (deferred.replace == "esc")
        AddSend(steps, Frame(CReaderFrame::Esc), "ESC instead of " + note);
    else if (deferred.replace == "eot")
        AddSend(steps, Frame(CReaderFrame::Eot), "EOT instead of " + note);
    else if (deferred.replace != "silence")
        AddSend(steps, answer, note);
}

CSimulatedReader::SReaction CSimulatedReader::OnMalformed()
{
    SReaction reaction;
    reaction.note = "malformed frame";
    // A malformed frame counts no occurrence and gets no fault rule, only a NAK.
    AddSend(reaction.steps, Frame(CReaderFrame::Nak), "NAK");
    return reaction;
}

CSimulatedReader::SReaction CSimulatedReader::OnFrame(std::uint8_t code, std::span<const std::uint8_t> data)
{
    // Counted before Answer runs, so the first frame of a code is #1, the count that fault.from is
    // checked against.
    const int occurrence = ++m_seen[code];
    SReaction reaction = Answer(code, data);
    if (reaction.note.empty())
        reaction.note = CodeName(code);
    // data.size() + 1 includes the code byte.
    reaction.note += " (" + std::to_string(data.size() + 1) + " bytes, #" + std::to_string(occurrence) + ")";
    // The immediate answer is the leading Send (if any, before any pause).
    const bool hasImmediate = !reaction.steps.empty() && reaction.steps.front().kind == SStep::EKind::Send
        && !reaction.steps.front().good.empty();
    // A leading pause or raw extra bytes mean there is no immediate answer, so a badLrc or
    // truncated rule then adds only its prefix.
    ApplyFault(code, reaction, hasImmediate ? reaction.steps.front().bytes : Bytes{}, hasImmediate);
    return reaction;
}

void CSimulatedReader::ApplyFault(std::uint8_t code, SReaction& reaction, const Bytes& immediate, bool hasImmediate)
{
    const int occurrence = m_seen[code];
    for (const auto& fault : m_scenario.faults) {
        // A negative command matches every code.
        if (fault.command >= 0 && fault.command != code)
            continue;
        // A rule covers occurrences from..from+times-1, and with times of zero or less it covers
        // every occurrence from then on. Example: from 2, times 3 covers #2, #3 and #4.
        if (occurrence < fault.from || (fault.times > 0 && occurrence >= fault.from + fault.times))
            continue;
        // The delay and extra bytes go in front of the steps whether or not they are replaced.
        std::vector<SStep> prefix;
        if (fault.delayMs > 0)
            prefix.push_back(SStep{SStep::EKind::Pause, {}, {}, fault.delayMs, {}});
        for (const Bytes& raw : fault.before)
            prefix.push_back(SStep{SStep::EKind::Send, raw, {}, 0, "extra bytes"});

        std::vector<SStep> replaced;
        bool replace = true;
        if (fault.reply == "ack")
            AddSend(replaced, Frame(CReaderFrame::Ack), "ACK (fault)");
        else if (fault.reply == "nak")
            AddSend(replaced, Frame(CReaderFrame::Nak), "NAK (fault)");
        else if (fault.reply == "esc")
            AddSend(replaced, Frame(CReaderFrame::Esc), "ESC (fault)");
        else if (fault.reply == "eot")
            AddSend(replaced, Frame(CReaderFrame::Eot), "EOT (fault)");
        else if (fault.reply == "frame")
            AddSend(replaced, Frame(fault.code, fault.data), CodeName(fault.code) + " (fault)");
        else if (fault.reply == "silence")
            ;
        else if (fault.reply == "badLrc" && hasImmediate)
            replaced.push_back(SStep{SStep::EKind::Send, Corrupted(immediate), {}, 0, "answer with a bad check byte"});
        else if (fault.reply == "truncated" && hasImmediate)
            replaced.push_back(SStep{SStep::EKind::Send, Bytes(immediate.begin(), immediate.begin() + static_cast<long>(immediate.size() / 2)),
                                     {}, 0, "first half of the answer"});
        else if (fault.reply == "badLength")
            replaced.push_back(SStep{SStep::EKind::Send, Bytes{0x02, 0x00, 0x01, 0x03, 0x02}, {}, 0, "frame with length 1"});
        else
            replace = false;

        if (replace) {
            // A refused or damaged answer: what would have followed it does not come.
            reaction.steps = std::move(replaced);
            reaction.note += " [fault " + fault.reply + "]";
        }
        reaction.steps.insert(reaction.steps.begin(), prefix.begin(), prefix.end());
        return;  // the first matching rule wins
    }
}

CSimulatedReader::SReaction CSimulatedReader::Answer(std::uint8_t code, std::span<const std::uint8_t> data)
{
    const CReaderSimScenario& s = m_scenario;
    SReaction reaction;
    Bytes out;
    switch (code) {
    case Code(C::kReset):  // reset: the pad leaves whatever it showed
        // Reset drops queued answers and clears the active card, so a later continuation starts
        // from the cash IC preset.
        reaction.cancelPending = true;
        m_cardActive = false;
        AddSend(reaction.steps, Frame(CReaderFrame::Ack), "ACK");
        reaction.note = "ResetReader \"" + Field(data, C::kReset, C::kReset.At("Argument")) + "\"";
        return reaction;
    case Code(C::kAcceptCard):
    case Code(C::kEjectCard):
        AddSend(reaction.steps, Frame(CReaderFrame::Ack), "ACK");
        return reaction;
    case Code(C::kCardStateRequest):
        // Card states are taken in turn from the scenario, the last one repeating.
        AddSend(reaction.steps, Frame(C::kCardStateCode, Data(C::kCardState, {Next(s.cardStates, m_cardStateIndex)})),
                "card state");
        return reaction;
    case Code(C::kReaderInfoRequest):
        out = Data(C::kReaderInfo, {V(s.readerIdentification), V(s.readerVersion), V(s.readerInfo2), V(s.readerInfo3)});
        AddSend(reaction.steps, Frame(C::kReaderInfoCode, out), "reader information");
        reaction.note = "RequestReaderInfo " + Field(data, C::kReaderInfoRequest, C::kReaderInfoRequest.At("DateTime"));
        return reaction;
    case Code(C::kSelfCheckRequest): {
        const auto& check = Next(s.selfChecks, m_selfCheckIndex);
        out = Data(C::kSelfCheck, {check.result, V(check.detail)});
        AddSend(reaction.steps, Frame(C::kSelfCheckCode, out), "self-check result " + check.result);
        return reaction;
    }
    case Code(C::kKeyRenewalDataRequest):
        out = Data(C::kKeyRenewalData, {V(s.keyIdentifier), V(s.keyData), s.keyCode});
        AddSend(reaction.steps, Frame(C::kKeyRenewalDataCode, out), "key renewal data");
        return reaction;
    case Code(C::kKeyRenewalAnswer):
        // Nothing is sent back at all.
        return reaction;  // the key is taken silently
    case Code(C::kUpdateDataRequest):
        out = Data(C::kUpdateData, {V(s.updateIdentification), V(s.updateVersion), V(s.updateValue), V(s.updateData),
                                    V(s.updateTail)});
        AddSend(reaction.steps, Frame(C::kUpdateDataCode, out), "update data");
        return reaction;
    case Code(C::kUpdateAnswerRequest):
        out = Data(C::kUpdateAnswer, {s.updateResult, V(s.updateMessage), V(s.updateBlock), V(s.updateAnswerVersion),
                                      V(s.updateAnswerData)});
        AddSend(reaction.steps, Frame(C::kUpdateAnswerCode, out), "update answer " + s.updateResult);
        return reaction;
    case Code(C::kApprovalAnswer):
        out = Data(C::kApprovalResult, {s.approvalDecision, V(s.approvalData)});
        AddSend(reaction.steps, Frame(C::kApprovalResultCode, out), "approval result " + s.approvalDecision);
        return reaction;
    case Code(C::kFirmwareBlock):
        return FirmwareBlock(data);
    case Code(T::kCardRead):
        return StartCardRead(data);
    case Code(T::kPinContinue):
        return ContinueCardRead("PIN");
    case Code(T::kAccountContinue):
        return ContinueCardRead("account");
    case Code(T::kPromptAnswer):
        // OnFrame's caller uses this flag to end the prompt's wait.
        reaction.answerArrived = true;
        return reaction;
    case Code(T::kSignatureStart): {
        // Clearing the active card makes a later signature request return the signature, not the
        // card data.
        reaction.cancelPending = true;
        m_cardActive = false;
        // An empty list gives the default; otherwise the next scenario signature. The signature
        // itself is sent only on the signature request.
        m_signature = s.signatures.empty() ? CReaderSimScenario::DefaultSignature() : Next(s.signatures, m_signIndex);
        if (m_signature.deferred.delayMs > 0)
            reaction.steps.push_back(SStep{SStep::EKind::Pause, {}, {}, m_signature.deferred.delayMs, {}});
        for (const Bytes& raw : m_signature.deferred.before)
            reaction.steps.push_back(SStep{SStep::EKind::Send, raw, {}, 0, "extra bytes"});
        AddStrokes(reaction.steps, m_signature.strokes, m_signature.pointDelayMs);
        return reaction;
    }
    case T::kSignatureRequestCode: {
        // In read-and-sign mode the pad answers the signature request with the stored card frame
        // again.
        if (m_cardActive && m_readAndSign) {
            // The pad read the card and took the signature: the card data again.
            reaction.cancelPending = true;
            AddSend(reaction.steps, m_cardFinal, "card data again");
            return reaction;
        }
        // If no signature was started, the default is stored and used.
        const auto& sign = m_signature.header.empty() && m_signature.strokes.empty()
            ? (m_signature = CReaderSimScenario::DefaultSignature())
            : m_signature;
        // Scenario data is sent as given; otherwise the strokes are drawn and encrypted.
        const Bytes record = sign.hasData ? sign.data : CReaderSimSignature::Encrypted(sign.strokes);
        Bytes tail = Data(T::kSignatureTail, {V(sign.trailer)});
        if (sign.trailer.empty())
            tail.resize(T::kSignatureTail.At("Trailer").offset);  // the separator alone
        // Header, big-endian record length, record, tail: a 48-byte record gives the length bytes
        // 0x00 and 0x30.
        out = Joined({Data(T::kSignature, {V(sign.header), Number16(record.size())}), record, tail});
        reaction.cancelPending = true;
        AddSend(reaction.steps, Frame(T::kSignatureCode, out), "signature (" + std::to_string(record.size()) + " bytes)");
        return reaction;
    }
    case Code(T::kPinEntry): {
        reaction.cancelPending = true;
        // A first data byte '1' asks for a customer number; anything else, or no data, asks for a
        // PIN.
        const bool number = !data.empty() && data[0] == '1';
        static const CReaderSimScenario::SEntry defaultPin{{'1', '2', '3', '4', '5', '6'}, {}};
        static const CReaderSimScenario::SEntry defaultNumber{{'0', '1', '0', '1', '2', '3', '4', '5', '6', '7', '8'}, {}};
        const auto& entry = number ? (s.customerNumbers.empty() ? defaultNumber : Next(s.customerNumbers, m_numberIndex))
                                   : (s.pinEntries.empty() ? defaultPin : Next(s.pinEntries, m_pinIndex));
        // A two-digit count and then the digits: the default PIN gives "06" followed by its six
        // digits.
        out = Joined({Data(T::kEntryAnswer, {TwoDigits(entry.bytes.size())}), entry.bytes});
        AddDeferred(reaction.steps, entry.deferred, Frame(T::kEntryAnswerCode, out), number ? "customer number" : "PIN entry");
        reaction.note = std::string("StartPinEntry kind ") + (data.empty() ? '?' : static_cast<char>(data[0]));
        return reaction;
    }
    case Code(T::kCardPinEntry): {
        reaction.cancelPending = true;
        // Built once, the first time this case runs.
        static const CReaderSimScenario::SCardPin defaultPin = [] {
            CReaderSimScenario::SCardPin pin;
            pin.pinBlock = {0x3A, 0x91, 0x5C, 0x07, 0xE2, 0x48, 0xB6, 0x1D, 0x73, 0x0F, 0xA5, 0x29, 0xC8, 0x64, 0x1B, 0xD0};
            return pin;
        }();
        const auto& pin = s.cardPins.empty() ? defaultPin : Next(s.cardPins, m_cardPinIndex);
        out = Data(T::kCardPinAnswer, {pin.count, V(pin.extra), V(pin.pinBlock)});
        AddDeferred(reaction.steps, pin.deferred, Frame(T::kCardPinAnswerCode, out), "card PIN block");
        return reaction;
    }
    case Code(T::kAccountSelection):
        return AccountChoice(data);
    // ACK and EOT from the engine only close an exchange, so no reply is needed.
    case CReaderFrame::Eot:
    case CReaderFrame::Ack:
        return reaction;  // the engine closing an exchange
    case CReaderFrame::Nak:
        // Run() resends m_lastGood in front of any other steps.
        reaction.resendLast = true;
        return reaction;
    case CReaderFrame::StatusMarkB1:
    case CReaderFrame::StatusMarkB7:
        reaction.note = "status frame";
        return reaction;
    default:
        // Every code not handled above gets a NAK.
        AddSend(reaction.steps, Frame(CReaderFrame::Nak), "NAK (unknown command)");
        return reaction;
    }
}

Bytes CSimulatedReader::CardFrame(const CReaderSimScenario::SCardRead& card, const std::string& result) const
{
    Bytes out;
    // The layout follows the card's code; any other code sends rawData unchanged.
    switch (card.code) {
    case T::kIcCardCode:
        // The IC block length is written big-endian in front of icData; the tail has a constant
        // "00" in its second field.
        out = Joined({Data(T::kIcCard, {V(card.identification), V(card.cardNumber), V(card.keySerial), V(card.encData),
                                        V(card.chipData), V(card.block6), V(card.block7), V(card.block8), result,
                                        V(card.block9), Number16(card.icData.size())}),
                      card.icData, Data(T::kIcCardTail, {card.pinCount, "00", V(card.block10)})});
        break;
    case T::kFallbackCode:
        out = ListData(T::kFallback, result, card.fields);
        break;
    case T::kCashCardCode:
        out = Data(T::kCashCard, {V(card.cashBlock1), V(card.cashBlock2), result});
        break;
    case T::kAccountListCode:
        // The account list always starts with "00", and the result argument is not used here.
        out = ListData(T::kAccountList, "00", card.fields);
        break;
    default:
        out = card.rawData;
        break;
    }
    return Frame(card.code, out);
}

CSimulatedReader::SReaction CSimulatedReader::StartCardRead(std::span<const std::uint8_t> data)
{
    SReaction reaction;
    reaction.cancelPending = true;
    constexpr const CWireLayout& R = T::kCardRead;
    const std::string type = Field(data, R, R.At("Type"));
    const std::string mode = Field(data, R, R.At("EntryMode"));
    const char entryMode = mode.empty() ? '0' : mode[0];
    reaction.note = "RequestCardRead type " + type + " amount " + Field(data, R, R.At("Amount"))
        + " entry mode " + entryMode;

    // Scenario cards come first; without them the request type picks a preset.
    if (!m_scenario.cards.empty())
        m_card = Next(m_scenario.cards, m_cardIndex);
    else if (type == "03")
        m_card = CReaderSimScenario::CardPreset("cashic");
    else if (type == "07" || type == "10")
        m_card = CReaderSimScenario::CardPreset("msr");
    else
        m_card = CReaderSimScenario::CardPreset("credit");

    m_cardActive = true;
    // Entry modes '1' and '3' ask for the card read and the signature in one run.
    m_readAndSign = entryMode == '1' || entryMode == '3';
    m_statusIndex = 0;
    std::string result = m_card.result;
    if (m_card.code == T::kCashCardCode)
        result = m_card.statuses.empty() ? m_card.result : m_card.statuses[m_statusIndex++];
    else if (m_card.code == T::kAccountListCode)
        result = "10";
    // Read and sign on an IC card: the strokes come first and the card frame last. The first
    // scenario signature is used, so the signature index stays where it is.
    if (m_readAndSign && m_card.code == T::kIcCardCode) {
        const auto sign = m_scenario.signatures.empty() ? CReaderSimScenario::DefaultSignature() : m_scenario.signatures.front();
        const auto& strokes = m_card.strokes.empty() ? sign.strokes : m_card.strokes;
        if (m_card.icData.empty())
            m_card.icData = sign.hasData ? sign.data : CReaderSimScenario::Bytes(CReaderSimSignature::Encrypted(strokes));
        m_cardFinal = CardFrame(m_card, result);
        // The card's delay goes before the strokes and is cleared from the rest below, so it is
        // not applied twice.
        if (m_card.deferred.delayMs > 0)
            reaction.steps.push_back(SStep{SStep::EKind::Pause, {}, {}, m_card.deferred.delayMs, {}});
        AddStrokes(reaction.steps, strokes, m_card.pointDelayMs);
        auto rest = m_card.deferred;
        rest.delayMs = 0;
        AddDeferred(reaction.steps, rest, m_cardFinal, CodeName(m_card.code) + " " + result);
        return reaction;
    }
    m_cardFinal = CardFrame(m_card, result);
    AddDeferred(reaction.steps, m_card.deferred, m_cardFinal, CodeName(m_card.code) + " " + result);
    return reaction;
}

CSimulatedReader::SReaction CSimulatedReader::ContinueCardRead(const std::string& what)
{
    SReaction reaction;
    reaction.cancelPending = true;
    reaction.note = what == "PIN" ? "ContinueWithPin" : "ContinueWithAccount";
    // A continuation with no active card works on the cash IC preset.
    if (!m_cardActive)
        m_card = CReaderSimScenario::CardPreset("cashic");
    m_cardActive = true;
    CReaderSimScenario::SCardRead next = m_card;
    std::string result = next.result;
    // Cash and account-list cards answer with a cash card frame and their next status. Statuses
    // {"10","20","00"}: the read sends "10", then continuations send "20", "00", "00" and so on.
    if (next.code == T::kCashCardCode || next.code == T::kAccountListCode) {
        // A cash IC card answers each continuation with its next state.
        next.code = T::kCashCardCode;
        // A card with no statuses answers "00".
        result = next.statuses.empty() ? "00" : Next(next.statuses, m_statusIndex);
    }
    // Other card codes repeat their frame with their own result.
    m_cardFinal = CardFrame(next, result);
    CReaderSimScenario::SDeferred deferred;
    deferred.delayMs = kContinueDelayMs;
    AddDeferred(reaction.steps, deferred, m_cardFinal, CodeName(next.code) + " " + result);
    return reaction;
}

CSimulatedReader::SReaction CSimulatedReader::FirmwareBlock(std::span<const std::uint8_t> data)
{
    SReaction reaction;
    ++m_firmwareBlocks;
    constexpr const CWireLayout& R = C::kFirmwareBlock;
    // The layout's length counts the code byte, which data does not contain; what lies beyond head
    // is the block.
    const std::size_t head = R.Length() - 1;  // the data before the block
    reaction.note = "SendFirmwareBlock " + std::to_string(m_firmwareBlocks) + " image length "
        + Field(data, R, R.At("ImageLength")) + " count " + Field(data, R, R.At("SentCount")) + " block "
        + std::to_string(data.size() > head ? data.size() - head : 0) + " bytes";
    const auto& fw = m_scenario.firmware;
    // Compared with the 1-based block count, so nakAtBlock 3 refuses only the third block.
    if (fw.nakAtBlock == m_firmwareBlocks) {
        AddSend(reaction.steps, Frame(CReaderFrame::Nak), "NAK");
    } else if (fw.reply == "57") {
        const Bytes out = Data(C::kFirmwareBlockAnswer, {fw.result, V(fw.message)});
        AddSend(reaction.steps, Frame(C::kFirmwareBlockAnswerCode, out), "firmware block answer " + fw.result);
    } else {
        AddSend(reaction.steps, Frame(CReaderFrame::Ack), "ACK");
    }
    return reaction;
}

CSimulatedReader::SReaction CSimulatedReader::AccountChoice(std::span<const std::uint8_t> data)
{
    SReaction reaction;
    reaction.cancelPending = true;
    // Data: title (16), FS, then the offered fields each closed by FS, then 2 characters.
    std::vector<Bytes> offered;
    Bytes current;
    // Parsing starts after the fixed part. Each FS closes a field, and the bytes after the last FS
    // are never offered: "A<FS>B<FS>xy" offers A and B.
    for (std::size_t i = T::kAccountSelection.Length() - 1; i < data.size(); ++i) {
        if (data[i] == CReaderFrame::Fs) {
            offered.push_back(current);
            current.clear();
        } else {
            current.push_back(data[i]);
        }
    }
    static const CReaderSimScenario::SAccountChoice defaultChoice;
    const auto& choice = m_scenario.accountChoices.empty() ? defaultChoice : Next(m_scenario.accountChoices, m_accountIndex);
    Bytes account = choice.account;
    // An account set in the scenario wins; otherwise the index picks an offered field, and a
    // negative or too-large index leaves the account empty.
    if (account.empty() && choice.index >= 0 && static_cast<std::size_t>(choice.index) < offered.size())
        account = offered[static_cast<std::size_t>(choice.index)];
    const Bytes out = Data(T::kAccountAnswer, {V(account)});
    reaction.note = "StartAccountSelection with " + std::to_string(offered.size()) + " fields";
    AddDeferred(reaction.steps, choice.deferred, Frame(T::kAccountAnswerCode, out),
                "account choice " + std::to_string(choice.index));
    return reaction;
}
