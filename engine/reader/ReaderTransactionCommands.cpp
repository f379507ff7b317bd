#include "engine/reader/ReaderTransactionCommands.h"

#include "platform/SecureWipe.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// One fixed-width field of a request or response: its offset (request: from the code
// byte; response: data offset), its width, and how a shorter value is filled.
struct SField {
    std::size_t offset;
    std::size_t width;
    char fill = ' ';
    bool rightAligned = false;
};

constexpr char kFs = static_cast<char>(CReaderFrame::Fs);

// ---- requests ----
namespace CardRead {  // 0x10, 88 bytes
constexpr std::uint8_t Code = 0x10;
constexpr SField Type{1, 2};
constexpr SField Amount{3, 10, '0', true};
constexpr SField DateTime{13, 14};
constexpr SField EntryMode{27, 1};
constexpr SField Option{28, 1};
constexpr SField Fixed00011{29, 5};
constexpr SField FixedZero{34, 1};
constexpr SField Kind{35, 3};  // "140" for type "06", otherwise "006"
constexpr SField Fixed01{38, 2};
constexpr SField Key{40, 16};
constexpr SField Text{56, 32};
constexpr std::size_t Length = 88;
constexpr int Attempts = 4;
}  // namespace CardRead

namespace PromptAnswer {  // 0x17 "00", the answer to a 0x16 frame
constexpr std::uint8_t Code = 0x17;
constexpr SField Answer{1, 2};
constexpr std::size_t Length = 3;
}  // namespace PromptAnswer

namespace PinContinue {  // 0x18, 7 bytes
constexpr std::uint8_t Code = 0x18;
constexpr SField First{1, 4};
constexpr SField Second{5, 2};
constexpr std::size_t Length = 7;
}  // namespace PinContinue

namespace AccountContinue {  // 0x32, 17 bytes
constexpr std::uint8_t Code = 0x32;
constexpr SField Account{1, 16, '\0'};
constexpr std::size_t Length = 17;
}  // namespace AccountContinue

namespace PinEntry {  // 0xA3, 74 bytes
constexpr std::uint8_t Code = 0xA3;
constexpr SField Kind{1, 1};
constexpr SField Fixed13{2, 2};
constexpr SField Lines[4] = {{4, 16}, {21, 16}, {38, 16}, {55, 16}};
constexpr SField Separators[4] = {{20, 1}, {37, 1}, {54, 1}, {71, 1}};
constexpr SField Fixed03{72, 2};
constexpr std::size_t Length = 74;
}  // namespace PinEntry

namespace CardPinEntry {  // 0xA4, L + 94 bytes; offsets after the number are from L
constexpr std::uint8_t Code = 0xA4;
constexpr std::size_t NumberOffset = 1;
constexpr std::size_t NumberCapacity = 40;
constexpr SField Separator{1, 1};
constexpr SField Fixed01{2, 2};
constexpr SField Key{4, 16};
constexpr SField Fixed0006{20, 4};
constexpr SField Lines[4] = {{24, 16}, {41, 16}, {58, 16}, {75, 16}};
constexpr SField Separators[4] = {{40, 1}, {57, 1}, {74, 1}, {91, 1}};
constexpr SField Fixed03{92, 2};
constexpr std::size_t Length = 94;  // plus L
}  // namespace CardPinEntry

namespace AccountSelection {  // 0xC3, 30 + the field lengths
constexpr std::uint8_t Code = 0xC3;
constexpr SField Title{1, 16};
constexpr SField Separator{17, 1};
constexpr std::size_t FieldsOffset = 18;
constexpr std::size_t FieldCount = 10;
constexpr std::size_t FieldCapacity = 16;
constexpr std::size_t LastWidth = 2;
}  // namespace AccountSelection

namespace SignatureStart {  // 0xA1, 86 bytes
constexpr std::uint8_t Code = 0xA1;
constexpr SField Fixed00{1, 2};
constexpr SField Key{3, 16};
constexpr SField Lines[4] = {{19, 16}, {36, 16}, {53, 16}, {70, 16}};
constexpr SField Separators[3] = {{35, 1}, {52, 1}, {69, 1}};
constexpr std::size_t Length = 86;
constexpr int Attempts = 3;
}  // namespace SignatureStart

// ---- responses (data offsets) ----
namespace IcCard {  // 0x11
constexpr std::uint8_t Code = 0x11;
constexpr SField Block1{0, 32}, Block2{32, 40}, Block3{72, 10}, Block4{82, 48}, Block5{130, 204};
constexpr SField Block6{334, 40}, Block7{374, 10}, Block8{384, 48};
constexpr SField Result{432, 2};
constexpr SField Block9{434, 16};
constexpr SField IcLength{450, 2};
constexpr std::size_t IcData = 452;
// After the n bytes of IC data, from 452 + n:
constexpr SField TailSeparator{0, 1}, TailCount{1, 2}, TailUnused{3, 2}, TailBlock10{5, 16};
// Separator, count and the unused pair always follow the IC data; block 10 only counts
// when the count is not "00".
constexpr std::size_t TailFixed = TailUnused.offset + TailUnused.width;
static_assert(TailSeparator.offset + TailSeparator.width == TailCount.offset && TailFixed == TailBlock10.offset);
}  // namespace IcCard

namespace Fallback {  // 0x13
constexpr std::uint8_t Code = 0x13;
constexpr SField Result{0, 2};
constexpr SField Fields[5] = {{2, 16}, {19, 16}, {36, 16}, {53, 16}, {70, 16}};
}  // namespace Fallback

namespace CashCard {  // 0x31
constexpr std::uint8_t Code = 0x31;
constexpr SField Block1{0, 30}, Block2{30, 151}, Result{181, 2};
}  // namespace CashCard

namespace AccountList {  // 0x33
constexpr std::uint8_t Code = 0x33;
constexpr SField Fields[10] = {{2, 16}, {19, 16}, {36, 16}, {53, 16}, {70, 16},
                               {87, 16}, {104, 16}, {121, 16}, {138, 16}, {155, 16}};
constexpr char Result[] = "10";  // account selection needed
}  // namespace AccountList

constexpr std::uint8_t kProgressCode = 0x34;
constexpr std::uint8_t kPromptCode = 0x16;
constexpr std::uint8_t kSignatureRequest = 0xA2;

namespace Signature {  // 0xB2
constexpr std::uint8_t Code = 0xB2;
constexpr SField Header{0, 16};
constexpr SField Length{16, 2};
constexpr std::size_t Data = 18;
// After the n bytes of signature data, from 18 + n: one separator, then the trailer.
constexpr SField TailTrailer{1, 32};
}  // namespace Signature

namespace EntryAnswer {  // 0xB3
constexpr std::uint8_t Code = 0xB3;
constexpr SField Count{0, 2};
constexpr std::size_t Bytes = 2;
}  // namespace EntryAnswer

namespace CardPinAnswer {  // 0xB4
constexpr std::uint8_t Code = 0xB4;
constexpr SField Count{0, 2}, Extra{2, 2}, Block{4, 16};
}  // namespace CardPinAnswer

namespace AccountAnswer {  // 0xD3
constexpr std::uint8_t Code = 0xD3;
constexpr SField Account{0, 16};
}  // namespace AccountAnswer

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

// Writes `value` into `field` of `base`, cut to the width or filled as the field says.
void Put(std::uint8_t* base, const SField& field, std::string_view value)
{
    const std::size_t n = std::min(value.size(), field.width);
    std::uint8_t* at = base + field.offset;
    std::memset(at, static_cast<unsigned char>(field.fill), field.width);
    if (field.rightAligned)
        std::memcpy(at + (field.width - n), value.data(), n);
    else
        std::memcpy(at, value.data(), n);
}

// A caller's text up to its first zero byte (its fixed-width fields may end early).
std::string_view UpToZero(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

std::string_view View(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Read-only view of a response's data, bounded by what the frame carried.
class CResponseData {
public:
    explicit CResponseData(std::span<const std::uint8_t> data) : m_data(data.data()), m_length(data.size()) {}

    std::size_t Length() const { return m_length; }
    bool Reaches(std::size_t end) const { return end <= m_length; }
    bool Has(const SField& f, std::size_t base = 0) const { return Reaches(base + f.offset + f.width); }

    // Copies the field into `out` (width bytes); whatever the frame does not reach stays 0.
    void Copy(const SField& f, void* out, std::size_t base = 0) const { CopyBytes(base + f.offset, f.width, out); }
    void CopyBytes(std::size_t offset, std::size_t width, void* out) const
    {
        std::memset(out, 0, width);
        if (offset < m_length)
            std::memcpy(out, m_data + offset, std::min(width, m_length - offset));
    }
    std::string_view Text(const SField& f, std::size_t base = 0) const
    {
        const std::size_t at = base + f.offset;
        if (at >= m_length)
            return {};
        return {reinterpret_cast<const char*>(m_data + at), std::min(f.width, m_length - at)};
    }
    std::size_t Number16(const SField& f) const
    {
        return Has(f) ? (static_cast<std::size_t>(m_data[f.offset]) << 8) | m_data[f.offset + 1] : 0;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_length;
};

// Two ASCII digits, or -1.
int TwoDigits(std::string_view text)
{
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
        return -1;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

bool IsIcType(std::string_view type)
{
    const int value = TwoDigits(UpToZero(type));
    return value == 1 || value == 2 || (value >= 4 && value <= 10);
}

bool IsCashType(std::string_view type) { return UpToZero(type) == "03"; }

void CopyText(const CResponseData& d, const SField& f, char* out, std::size_t base = 0)
{
    d.Copy(f, out, base);
    out[f.width] = '\0';
}

// The 0x11 layout into the outputs. False when the frame is too short for it.
bool CopyIcCard(const CResponseData& d, bool promptAnswered, CReaderTransactionCommands::SCardData& out)
{
    using namespace IcCard;
    if (!d.Reaches(IcData))
        return false;
    const std::size_t n = d.Number16(IcLength);
    const std::size_t tail = IcData + n;
    if (!d.Reaches(tail + TailFixed))
        return false;
    const std::string_view count = d.Text(TailCount, tail);
    const bool takeBlock10 = count != "00";
    if (takeBlock10 && !d.Has(TailBlock10, tail))
        return false;

    CopyText(d, Block1, out.block1);
    CopyText(d, Block2, out.block2);
    d.Copy(Block3, out.block3);
    d.Copy(Block4, out.block4);
    d.Copy(Block5, out.block5);
    CopyText(d, Block6, out.block6);
    d.Copy(Block7, out.block7);
    d.Copy(Block8, out.block8);
    CopyText(d, Result, out.resultCode);
    CopyText(d, Block9, out.block9);
    // Keep what fits the caller's area; the fields after the IC data still follow the
    // length the reader announced.
    out.icLength = std::min(n, CReaderTransactionCommands::kIcDataCapacity);
    out.icTruncated = n > CReaderTransactionCommands::kIcDataCapacity;
    std::memset(out.icData, 0, sizeof(out.icData));
    d.CopyBytes(IcData, out.icLength, out.icData);
    if (takeBlock10) {
        CopyText(d, TailBlock10, out.block10, tail);
    } else {
        std::memset(out.block10, ' ', TailBlock10.width);
        if (promptAnswered)
            std::memcpy(out.block10, "01", 2);
        out.block10[TailBlock10.width] = '\0';
    }
    return true;
}

bool CopyFallback(const CResponseData& d, CReaderTransactionCommands::SCardData& out)
{
    using namespace Fallback;
    if (!d.Has(Fields[4]))
        return false;
    CopyText(d, Result, out.resultCode);
    for (std::size_t i = 0; i < 5; ++i)
        CopyText(d, Fields[i], out.fields[i]);
    return true;
}

bool CopyCashCard(const CResponseData& d, CReaderTransactionCommands::SCardData& out)
{
    using namespace CashCard;
    if (!d.Has(Result))
        return false;
    d.Copy(Block1, out.block4);
    d.Copy(Block2, out.block5);
    CopyText(d, Result, out.resultCode);
    return true;
}

bool CopyAccountList(const CResponseData& d, CReaderTransactionCommands::SCardData& out)
{
    using namespace AccountList;
    if (!d.Has(Fields[9]))
        return false;
    for (std::size_t i = 0; i < 10; ++i)
        CopyText(d, Fields[i], out.fields[i]);
    std::memcpy(out.resultCode, Result, sizeof(Result));
    return true;
}

void PutLines(std::uint8_t* base, const SField (&lines)[4], const CReaderTransactionCommands::PadLines& text)
{
    for (std::size_t i = 0; i < 4; ++i)
        Put(base, lines[i], text[i]);
}

template <std::size_t N>
void PutSeparators(std::uint8_t* base, const SField (&separators)[N])
{
    for (const SField& s : separators)
        Put(base, s, std::string_view(&kFs, 1));
}

}  // namespace

// ---- responses ----

bool CReaderTransactionCommands::ParseIcCardAnswer(std::span<const std::uint8_t> data, bool promptAnswered, SCardData& out)
{
    return CopyIcCard(CResponseData(data), promptAnswered, out);
}

bool CReaderTransactionCommands::ParseCardAnswer(std::string_view type, std::uint8_t code,
                                                 std::span<const std::uint8_t> data, bool promptAnswered, SCardData& out)
{
    const CResponseData d(data);
    if (IsIcType(type) && code == IcCard::Code)
        return CopyIcCard(d, promptAnswered, out);
    if (IsIcType(type) && code == Fallback::Code)
        return CopyFallback(d, out);
    if (IsCashType(type) && code == CashCard::Code)
        return CopyCashCard(d, out);
    if (IsCashType(type) && code == AccountList::Code)
        return CopyAccountList(d, out);
    return true;  // not card data for this type: nothing to copy
}

int CReaderTransactionCommands::ParseEntryAnswer(std::span<const std::uint8_t> data, SEntryAnswer& out)
{
    const CResponseData d(data);
    const int count = TwoDigits(d.Text(EntryAnswer::Count));
    if (count < 0 || !d.Reaches(EntryAnswer::Bytes + static_cast<std::size_t>(count)))
        return CReaderLink::kBad;
    // The answer area holds 40 bytes: a longer answer keeps its first 40.
    out.Wipe();
    out.count = std::min(static_cast<std::size_t>(count), kEntryCapacity);
    out.truncated = static_cast<std::size_t>(count) > kEntryCapacity;
    d.CopyBytes(EntryAnswer::Bytes, out.count, out.bytes);
    out.bytes[out.count] = 0;
    return CReaderLink::kOk;
}

int CReaderTransactionCommands::ParseCardPinAnswer(std::span<const std::uint8_t> data, SCardPinAnswer& out)
{
    using namespace CardPinAnswer;
    const CResponseData d(data);
    const int count = TwoDigits(d.Text(Count));
    if (count < 0 || !d.Has(Block))
        return CReaderLink::kBad;
    out.count = count;
    d.Copy(Extra, out.extra);
    d.Copy(Block, out.pinBlock);
    return CReaderLink::kOk;
}

void CReaderTransactionCommands::ParseAccountAnswer(std::uint16_t frameLength, std::span<const std::uint8_t> data,
                                                    SAccountAnswer& out)
{
    out.frameLength = frameLength;
    CResponseData(data).Copy(AccountAnswer::Account, out.account);
}

bool CReaderTransactionCommands::ParseSignatureAnswer(std::span<const std::uint8_t> data, SSignatureData& out)
{
    const CResponseData d(data);
    const std::size_t n = d.Number16(Signature::Length);
    if (!d.Has(Signature::Length) || !d.Reaches(Signature::Data + n))
        return false;
    out.Wipe();
    d.Copy(Signature::Header, out.header);
    out.length = std::min(n, kSignatureCapacity);
    out.truncated = n > kSignatureCapacity;
    d.CopyBytes(Signature::Data, out.length, out.data);
    // The trailer is there when the frame goes on after the separator. Judged by the
    // frame's length, not by the value of the byte that follows: a trailer may begin with
    // the byte 0x03 that also ends a frame.
    const std::size_t tail = Signature::Data + n;
    out.hasTrailer = d.Reaches(tail + Signature::TailTrailer.offset + 1);
    if (out.hasTrailer)
        d.Copy(Signature::TailTrailer, out.trailer, tail);
    return true;
}

int CReaderTransactionCommands::ParseReaderEvent(std::span<const std::uint8_t> frame, SReaderEvent& out)
{
    out = SReaderEvent{};
    if (frame.size() <= CReaderFrame::CodeOffset)
        return CReaderLink::kBad;
    // A status frame has no code byte: its offset 3 is the pen's y, which takes any value
    // (0x34 and 0x11 too). Read as a code it would drop pen points, and could end a
    // signature on the bytes of an earlier frame that lie past the six of a status frame.
    const bool status = CReaderFrame::IsStatusMarker(frame[1]);
    const std::uint8_t code = frame[CReaderFrame::CodeOffset];
    if (!status && code == IcCard::Code) {
        // The reader's card data (with the signature taken on the pad) ends the
        // signature; its length bytes are never a pen position.
        out.kind = '1';
        out.cardEvent = '1';
        return CReaderLink::kOk;
    }
    if (!status && code == kProgressCode)
        return -1;
    out.kind = '1';
    out.x = frame[2];
    out.y = frame[3];
    return CReaderLink::kOk;
}

// ---- output areas ----

void CReaderTransactionCommands::SCardData::Wipe()
{
    CSecureWipe::Wipe(this, sizeof(*this));
}

void CReaderTransactionCommands::SEntryAnswer::Wipe()
{
    CSecureWipe::Wipe(this, sizeof(*this));
}

void CReaderTransactionCommands::SCardPinAnswer::Wipe()
{
    CSecureWipe::Wipe(this, sizeof(*this));
}

void CReaderTransactionCommands::SAccountAnswer::Wipe()
{
    CSecureWipe::Wipe(this, sizeof(*this));
}

void CReaderTransactionCommands::SSignatureData::Wipe()
{
    CSecureWipe::Wipe(this, sizeof(*this));
}

// ---- commands ----

CReaderTransactionCommands::CReaderTransactionCommands(CReaderLink& link)
    : m_link(link), m_clock([] { return std::time(nullptr); })
{
}

std::span<const std::uint8_t> CReaderTransactionCommands::ReceivedData() const
{
    return {m_link.Data(), m_link.DataLength()};
}

void CReaderTransactionCommands::WipeFrameBuffer()
{
    CSecureWipe::Wipe(m_link.Buffer(), CReaderLink::kBufferSize);
    m_link.ClearBuffer();
}

std::size_t CReaderTransactionCommands::BuildCardRead(std::uint8_t* b, std::string_view type, std::string_view amount,
                                                      char entryMode, char option, std::string_view text) const
{
    using namespace CardRead;
    std::memset(b, 0, CReaderLink::kBufferSize);
    const std::time_t now = m_clock();
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16] = {};
    std::strftime(stamp, sizeof(stamp), "%Y%m%d%H%M%S", &local);

    b[0] = Code;
    Put(b, Type, UpToZero(type));
    Put(b, Amount, UpToZero(amount));
    Put(b, DateTime, stamp);
    Put(b, EntryMode, std::string_view(&entryMode, 1));
    Put(b, Option, std::string_view(&option, 1));
    Put(b, Fixed00011, "00011");
    Put(b, FixedZero, "0");
    Put(b, Kind, UpToZero(type) == "06" ? "140" : "006");
    Put(b, Fixed01, "01");
    Put(b, Key, kReaderKey);
    Put(b, Text, UpToZero(text));
    return Length;
}

int CReaderTransactionCommands::RequestCardRead(std::string_view type, std::string_view amount, char entryMode,
                                                char option, std::string_view text)
{
    m_cardWait = SCardWait{};  // the answer to this request is a wait of its own
    const int result = m_link.ExchangeAcceptedBySilence(
        [&](std::uint8_t* b) { return BuildCardRead(b, type, amount, entryMode, option, text); }, CardRead::Attempts);
    WipeFrameBuffer();  // the request carried the amount
    return result;
}

// The card-data wait, spread over the calls that return 7:
// 1. In entry modes "1" and "3" (the pad read the card while the customer signed), once
//    per wait, take a 100 ms look for a waiting 0x11 (taken whole: it carries the card
//    number and, as IC data, the signature); without one, ask for it with the single
//    code 0xA2.
// 2. Receive with a one-second limit: silence returns 7 (the caller polls again); a broken
//    frame, or a final frame too short for its layout, is a failed attempt (8 after three).
// 3. Copy the frame when its code suits the type (0x11 and 0x13 for IC types, 0x31 and 0x33
//    for "03"); any other code copies nothing.
// 4. 0x34 (in progress) waits on; 0x16 is answered with 0x17 "00", remembered for card
//    block 10 for the rest of the wait, and waits on (for 30 s at most: 7 then); NAK
//    returns 6; ESC 4 and EOT 5; any other code ends the wait with 0 after dropping what
//    else is on the line.
// A request or answer that cannot go out ends the wait with 8: the reader would wait for
// it for good.
int CReaderTransactionCommands::ReceiveCardData(std::string_view type, char entryMode, SCardData& out)
{
    const int result = WaitForCardData(type, entryMode, out);
    if (result != CReaderLink::kSilence)
        m_cardWait = SCardWait{};  // the wait is over: the next one starts afresh
    return result;
}

int CReaderTransactionCommands::WaitForCardData(std::string_view type, char entryMode, SCardData& out)
{
    if (!m_link.IsOpen())
        return CReaderLink::kNotOpen;

    if ((entryMode == '1' || entryMode == '3') && !m_cardWait.requested) {
        // The pad may already hold the card data it read while the customer signed.
        if (m_link.ReceiveReply(m_link.QuietMs()) == CReaderLink::kOk && m_link.Code() == IcCard::Code
            && ParseIcCardAnswer(ReceivedData(), m_cardWait.promptAnswered, out)) {
            WipeFrameBuffer();
            return CReaderLink::kOk;
        }
        WipeFrameBuffer();
        if (m_link.SendCode(kSignatureRequest) != 0)
            return CReaderLink::kBad;
        m_cardWait.requested = true;
    }

    const auto started = std::chrono::steady_clock::now();
    int failures = 0;
    for (;;) {
        const int result = m_link.ReceiveReply(m_link.WaitFor(kCardWaitMs));
        m_link.SetLastResult(result);  // the receive's own result, as the link keeps it
        if (result == CReaderLink::kSilence) {
            WipeFrameBuffer();
            return result;
        }
        // A final frame too short for its own layout is as bad as a broken one: its
        // missing fields would otherwise be read from earlier frames or past the buffer.
        const bool usable = result == CReaderLink::kOk
            && ParseCardAnswer(type, m_link.Code(), ReceivedData(), m_cardWait.promptAnswered, out);
        if (!usable) {
            WipeFrameBuffer();
            if (++failures >= kCardAttempts)
                return CReaderLink::kBad;
            continue;
        }

        const std::uint8_t code = m_link.Code();
        if (code == kProgressCode || code == kPromptCode) {
            if (code == kPromptCode) {
                std::uint8_t answer[PromptAnswer::Length] = {PromptAnswer::Code};
                Put(answer, PromptAnswer::Answer, "00");
                if (m_link.SendFrame(answer, sizeof(answer)) != 0)
                    return CReaderLink::kBad;
                m_cardWait.promptAnswered = true;
                m_link.Pause(kPromptPauseMs);
            }
            if (std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(m_link.WaitFor(kProgressBoundMs)))
                return CReaderLink::kSilence;
            continue;
        }
        if (code == CReaderFrame::Nak)
            return CReaderLink::kOpenFailed;
        // The reader or the customer cancelled, or the reader gave up: that is no card
        // data, and a result of 0 would let a flow go on with empty card fields.
        if (code == CReaderFrame::Esc || code == CReaderFrame::Eot) {
            const int ended = code == CReaderFrame::Esc ? CReaderLink::kCancelled : CReaderLink::kEnded;
            m_link.DiscardInput();
            WipeFrameBuffer();
            return ended;
        }
        m_link.DiscardInput();
        WipeFrameBuffer();
        return CReaderLink::kOk;
    }
}

int CReaderTransactionCommands::ContinueWithPin(std::span<const std::uint8_t> pinEntry)
{
    m_cardWait = SCardWait{};  // the card answers the continuation in a wait of its own
    const std::string_view entry = View(pinEntry);
    const int result = m_link.SendOnly([&](std::uint8_t* b) {
        b[0] = PinContinue::Code;
        Put(b, PinContinue::First, entry.substr(0, std::min<std::size_t>(entry.size(), PinContinue::First.width)));
        Put(b, PinContinue::Second, entry.size() > PinContinue::First.width ? entry.substr(PinContinue::First.width) : "");
        return PinContinue::Length;
    });
    WipeFrameBuffer();
    return result;
}

int CReaderTransactionCommands::ContinueWithAccount(std::span<const std::uint8_t> account)
{
    m_cardWait = SCardWait{};  // the card answers the continuation in a wait of its own
    const int result = m_link.SendOnly([&](std::uint8_t* b) {
        b[0] = AccountContinue::Code;
        Put(b, AccountContinue::Account, View(account));
        return AccountContinue::Length;
    });
    WipeFrameBuffer();
    return result;
}

int CReaderTransactionCommands::StartPinEntry(int kind, const PadLines& lines)
{
    using namespace PinEntry;
    const char kindChar = kind == 0 ? '0' : kind == 1 ? '1' : static_cast<char>(kind);
    const int result = m_link.ExchangeAcceptedBySilence(
        [&](std::uint8_t* b) {
            b[0] = Code;
            Put(b, Kind, std::string_view(&kindChar, 1));
            Put(b, Fixed13, "13");
            PutLines(b, Lines, lines);
            PutSeparators(b, Separators);
            Put(b, Fixed03, "03");
            return Length;
        },
        kStartAttempts);
    WipeFrameBuffer();
    return result;
}

int CReaderTransactionCommands::ReceivePinEntry(SEntryAnswer& out)
{
    int result = m_link.ReceiveExpectedWithNak(EntryAnswer::Code);
    if (result != CReaderLink::kOk)
        return result;
    result = ParseEntryAnswer(ReceivedData(), out);
    WipeFrameBuffer();
    return result;
}

int CReaderTransactionCommands::StartCardPinEntry(std::string_view cardNumber, const PadLines& lines)
{
    using namespace CardPinEntry;
    // The number up to its first "=", masked digits sent as "0"; at most 40 characters.
    char number[NumberCapacity];
    std::size_t length = 0;
    for (std::size_t i = 0; i < cardNumber.size() && i < NumberCapacity && cardNumber[i] != '=' && cardNumber[i] != '\0'; ++i)
        number[length++] = cardNumber[i] == '*' ? '0' : cardNumber[i];
    const int result = m_link.ExchangeAcceptedBySilence(
        [&](std::uint8_t* b) {
            b[0] = Code;
            std::memcpy(b + NumberOffset, number, length);
            std::uint8_t* rest = b + length;
            Put(rest, Separator, std::string_view(&kFs, 1));
            Put(rest, Fixed01, "01");
            Put(rest, Key, kReaderKey);
            Put(rest, Fixed0006, "0006");
            PutLines(rest, Lines, lines);
            PutSeparators(rest, Separators);
            Put(rest, Fixed03, "03");
            return Length + length;
        },
        kStartAttempts);
    CSecureWipe::Wipe(number, sizeof(number));
    WipeFrameBuffer();
    return result;
}

int CReaderTransactionCommands::ReceiveCardPinEntry(SCardPinAnswer& out)
{
    int result = m_link.ReceiveExpectedWithNak(CardPinAnswer::Code);
    if (result != CReaderLink::kOk)
        return result;
    result = ParseCardPinAnswer(ReceivedData(), out);
    WipeFrameBuffer();
    return result;
}

int CReaderTransactionCommands::StartAccountSelection(std::string_view title, std::span<const std::string_view> fields,
                                                      std::string_view last)
{
    using namespace AccountSelection;
    const int result = m_link.ExchangeAcceptedBySilence(
        [&](std::uint8_t* b) {
            b[0] = Code;
            Put(b, Title, title);
            Put(b, Separator, std::string_view(&kFs, 1));
            std::size_t at = FieldsOffset;
            for (std::size_t i = 0; i < FieldCount; ++i) {
                std::string_view field = i < fields.size() ? fields[i] : std::string_view();
                field = field.substr(0, std::min(field.find('\0'), FieldCapacity));
                std::memcpy(b + at, field.data(), field.size());
                at += field.size();
                b[at++] = CReaderFrame::Fs;
            }
            Put(b, SField{at, LastWidth}, last);
            return at + LastWidth;
        },
        kStartAttempts);
    WipeFrameBuffer();
    return result;
}

int CReaderTransactionCommands::ReceiveAccountSelection(SAccountAnswer& out)
{
    const int result = m_link.ReceiveExpectedWithNak(AccountAnswer::Code);
    if (result != CReaderLink::kOk)
        return result;
    const std::uint8_t* frame = m_link.Buffer();
    ParseAccountAnswer(static_cast<std::uint16_t>(frame[1] << 8 | frame[2]), ReceivedData(), out);
    WipeFrameBuffer();
    return CReaderLink::kOk;
}

int CReaderTransactionCommands::StartSignature(const PadLines& lines)
{
    using namespace SignatureStart;
    const int result = m_link.ExchangeAcceptedBySilence(
        [&](std::uint8_t* b) {
            b[0] = Code;
            Put(b, Fixed00, "00");
            Put(b, Key, kReaderKey);
            PutLines(b, Lines, lines);
            PutSeparators(b, Separators);
            return Length;
        },
        Attempts);
    WipeFrameBuffer();  // the pad lines show the amount
    return result;
}

int CReaderTransactionCommands::ReceiveSignature(SSignatureData& out)
{
    if (!m_link.IsOpen())
        return CReaderLink::kNotOpen;
    for (int attempt = 0; attempt < kSignatureAttempts; ++attempt) {
        m_link.DiscardInput();
        m_link.SendCode(kSignatureRequest);
        m_link.Pause(m_link.WaitFor(kSignaturePauseMs));
        const int result = m_link.ReceiveReply(m_link.WaitFor(kSignatureWaitMs));
        if (result == CReaderLink::kSilence) {
            m_link.SendCode(CReaderFrame::Eot);
            return CReaderLink::kSilence;
        }
        if (result != CReaderLink::kOk)
            continue;  // a broken frame: ask again
        const std::uint8_t code = m_link.Code();
        if (code == CReaderFrame::Esc)
            return CReaderLink::kCancelled;
        if (code == CReaderFrame::Nak)
            continue;
        if (code != Signature::Code) {
            WipeFrameBuffer();
            m_link.SendCode(CReaderFrame::Eot);
            return CReaderLink::kBad;
        }
        if (!ParseSignatureAnswer(ReceivedData(), out)) {
            WipeFrameBuffer();
            continue;  // shorter than it says: as bad as a broken frame
        }
        WipeFrameBuffer();
        m_link.SendCode(CReaderFrame::Eot);
        return CReaderLink::kOk;
    }
    WipeFrameBuffer();
    m_link.SendCode(CReaderFrame::Eot);
    return CReaderLink::kBad;
}

int CReaderTransactionCommands::PollReaderEvent(SReaderEvent& out)
{
    if (!m_link.IsOpen())
        return CReaderLink::kNotOpen;
    const int result = m_link.ReceiveFrame(m_link.QuietMs());
    if (result != CReaderLink::kOk)
        return result;
    const std::size_t length = CReaderFrame::DataOffset + m_link.DataLength();  // up to the code at least
    const int event = ParseReaderEvent(std::span<const std::uint8_t>(m_link.Buffer(), length), out);
    if (out.cardEvent == '1')
        WipeFrameBuffer();
    return event;
}
