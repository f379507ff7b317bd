#include "engine/reader/ReaderTransactionAnswers.h"

#include "engine/reader/ReaderFieldReader.h"
#include "engine/reader/ReaderFrame.h"
#include "engine/reader/ReaderTransactionLayouts.h"

#include <algorithm>
#include <cstring>

namespace {

using L = CReaderTransactionLayouts;
using A = CReaderTransactionAnswers;

// Two ASCII digits, or -1.
int TwoDigits(std::string_view text)
{
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
        return -1;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

bool IsIcType(std::string_view type)
{
    const int value = TwoDigits(CWireLayout::UpToZero(type));
    return value == 1 || value == 2 || (value >= 4 && value <= 10);
}

bool IsCashType(std::string_view type) { return CWireLayout::UpToZero(type) == "03"; }

std::uint8_t CodeOf(std::span<const std::uint8_t> frame)
{
    return frame.size() > CReaderFrame::CodeOffset ? frame[CReaderFrame::CodeOffset] : 0;
}

// The text fields whose name starts with `prefix` (the list fields), in table order.
void CopyEachText(const CReaderFieldReader& answer, const CWireLayout& layout, std::string_view prefix,
                  char (&out)[10][17])
{
    std::size_t next = 0;
    for (const SWireField& field : layout.Fields())
        if (field.name.starts_with(prefix) && next < std::size(out))
            answer.CopyText(field, out[next++]);
}

// The 0x11 layout into the outputs. False when the frame is too short for it.
bool CopyIcCard(std::span<const std::uint8_t> frame, bool promptAnswered, A::SCardData& out)
{
    constexpr const CWireLayout& C = L::kIcCard;
    constexpr const CWireLayout& T = L::kIcCardTail;
    const CReaderFieldReader card(frame, C);
    if (!card.Covers())
        return false;
    const std::size_t n = card.Number16(C.At("IcLength"));
    const CReaderFieldReader tail = card.Then(T, C.Length() + n);
    // The separator, count and the unused pair always follow the IC data; block 10 only
    // counts when the count is not "00".
    if (!tail.Reaches(T.At("Block10").offset))
        return false;
    const bool takeBlock10 = tail.Bytes(T.At("Count")) != "00";
    if (takeBlock10 && !tail.Has(T.At("Block10")))
        return false;

    card.CopyText(C.At("Block1"), out.block1);
    card.CopyText(C.At("Block2"), out.block2);
    card.Copy(C.At("Block3"), out.block3);
    card.Copy(C.At("Block4"), out.block4);
    card.Copy(C.At("Block5"), out.block5);
    card.CopyText(C.At("Block6"), out.block6);
    card.Copy(C.At("Block7"), out.block7);
    card.Copy(C.At("Block8"), out.block8);
    card.CopyText(C.At("Result"), out.resultCode);
    card.CopyText(C.At("Block9"), out.block9);
    // Keep what fits the caller's area; the fields after the IC data still follow the
    // length the reader announced.
    out.icLength = std::min(n, A::kIcDataCapacity);
    out.icTruncated = n > A::kIcDataCapacity;
    std::memset(out.icData, 0, sizeof(out.icData));
    card.CopyRun(C.Length(), out.icLength, out.icData);
    if (takeBlock10) {
        tail.CopyText(T.At("Block10"), out.block10);
    } else {
        std::memset(out.block10, ' ', T.At("Block10").width);
        if (promptAnswered)
            std::memcpy(out.block10, "01", 2);
        out.block10[T.At("Block10").width] = '\0';
    }
    return true;
}

bool CopyFallback(std::span<const std::uint8_t> frame, A::SCardData& out)
{
    constexpr const CWireLayout& C = L::kFallback;
    const CReaderFieldReader card(frame, C);
    if (!card.Has(C.At("Field5")))
        return false;
    card.CopyText(C.At("Result"), out.resultCode);
    CopyEachText(card, C, "Field", out.fields);
    return true;
}

bool CopyCashCard(std::span<const std::uint8_t> frame, A::SCardData& out)
{
    constexpr const CWireLayout& C = L::kCashCard;
    const CReaderFieldReader card(frame, C);
    if (!card.Has(C.At("Result")))
        return false;
    card.Copy(C.At("Block1"), out.block4);
    card.Copy(C.At("Block2"), out.block5);
    card.CopyText(C.At("Result"), out.resultCode);
    return true;
}

bool CopyAccountList(std::span<const std::uint8_t> frame, A::SCardData& out)
{
    constexpr const CWireLayout& C = L::kAccountList;
    const CReaderFieldReader card(frame, C);
    if (!card.Has(C.At("Field10")))
        return false;
    CopyEachText(card, C, "Field", out.fields);
    std::memcpy(out.resultCode, L::kAccountListResult.data(), L::kAccountListResult.size());
    out.resultCode[L::kAccountListResult.size()] = '\0';
    return true;
}

}  // namespace

static_assert(L::kFallback.At("Field5").width + 1 == sizeof(A::SCardData::fields[0]));
static_assert(L::kCashCard.At("Block1").width <= sizeof(A::SCardData::block4));
static_assert(L::kCashCard.At("Block2").width <= sizeof(A::SCardData::block5));

bool CReaderTransactionAnswers::ParseIcCardAnswer(std::span<const std::uint8_t> frame, bool promptAnswered,
                                                  SCardData& out)
{
    return CopyIcCard(frame, promptAnswered, out);
}

bool CReaderTransactionAnswers::ParseCardAnswer(std::string_view type, std::span<const std::uint8_t> frame,
                                                bool promptAnswered, SCardData& out)
{
    const std::uint8_t code = CodeOf(frame);
    if (IsIcType(type) && code == L::kIcCardCode)
        return CopyIcCard(frame, promptAnswered, out);
    if (IsIcType(type) && code == L::kFallbackCode)
        return CopyFallback(frame, out);
    if (IsCashType(type) && code == L::kCashCardCode)
        return CopyCashCard(frame, out);
    if (IsCashType(type) && code == L::kAccountListCode)
        return CopyAccountList(frame, out);
    return true;  // not card data for this type: nothing to copy
}

EReaderResult CReaderTransactionAnswers::ParseEntryAnswer(std::span<const std::uint8_t> frame, SEntryAnswer& out)
{
    constexpr const CWireLayout& E = L::kEntryAnswer;
    const CReaderFieldReader answer(frame, E);
    const int count = TwoDigits(answer.Bytes(E.At("Count")));
    if (count < 0 || !answer.Reaches(E.Length() + static_cast<std::size_t>(count)))
        return EReaderResult::Bad;
    // The answer area holds 40 bytes: a longer answer keeps its first 40.
    out.Wipe();
    out.count = std::min(static_cast<std::size_t>(count), kEntryCapacity);
    out.truncated = static_cast<std::size_t>(count) > kEntryCapacity;
    answer.CopyRun(E.Length(), out.count, out.bytes);
    out.bytes[out.count] = 0;
    return EReaderResult::Ok;
}

EReaderResult CReaderTransactionAnswers::ParseCardPinAnswer(std::span<const std::uint8_t> frame, SCardPinAnswer& out)
{
    constexpr const CWireLayout& P = L::kCardPinAnswer;
    const CReaderFieldReader answer(frame, P);
    const int count = TwoDigits(answer.Bytes(P.At("Count")));
    if (count < 0 || !answer.Has(P.At("Block")))
        return EReaderResult::Bad;
    out.count = count;
    answer.Copy(P.At("Extra"), out.extra);
    answer.Copy(P.At("Block"), out.pinBlock);
    return EReaderResult::Ok;
}

void CReaderTransactionAnswers::ParseAccountAnswer(std::span<const std::uint8_t> frame, SAccountAnswer& out)
{
    // LEN follows STX, big-endian.
    out.frameLength =
        frame.size() >= CReaderFrame::HeaderSize ? static_cast<std::uint16_t>(frame[1] << 8 | frame[2]) : 0;
    CReaderFieldReader(frame, L::kAccountAnswer).Copy(L::kAccountAnswer.At("Account"), out.account);
}

bool CReaderTransactionAnswers::ParseSignatureAnswer(std::span<const std::uint8_t> frame, SSignatureData& out)
{
    constexpr const CWireLayout& S = L::kSignature;
    constexpr const CWireLayout& T = L::kSignatureTail;
    const CReaderFieldReader answer(frame, S);
    const std::size_t n = answer.Number16(S.At("Length"));
    if (!answer.Has(S.At("Length")) || !answer.Reaches(S.Length() + n))
        return false;
    out.Wipe();
    answer.Copy(S.At("Header"), out.header);
    out.length = std::min(n, kSignatureCapacity);
    out.truncated = n > kSignatureCapacity;
    answer.CopyRun(S.Length(), out.length, out.data);
    // The trailer is there when the frame goes on after the separator. Judged by the
    // frame's length, not by the value of the byte that follows: a trailer may begin with
    // the byte 0x03 that also ends a frame.
    const CReaderFieldReader tail = answer.Then(T, S.Length() + n);
    out.hasTrailer = tail.Reaches(T.At("Trailer").offset + 1);
    if (out.hasTrailer)
        tail.Copy(T.At("Trailer"), out.trailer);
    return true;
}

EReaderResult CReaderTransactionAnswers::ParseReaderEvent(std::span<const std::uint8_t> frame, SReaderEvent& out)
{
    out = SReaderEvent{};
    if (frame.size() <= CReaderFrame::CodeOffset)
        return EReaderResult::Bad;
    // A status frame has no code byte: its offset 3 is the pen's y, which takes any value
    // (0x34 and 0x11 too). Read as a code it would drop pen points, and could end a
    // signature on the bytes of an earlier frame that lie past the six of a status frame.
    const bool status = CReaderFrame::IsStatusMarker(frame[1]);
    const std::uint8_t code = frame[CReaderFrame::CodeOffset];
    if (!status && code == L::kIcCardCode) {
        // The reader's card data (with the signature taken on the pad) ends the
        // signature; its length bytes are never a pen position.
        out.kind = '1';
        out.cardEvent = '1';
        return EReaderResult::Ok;
    }
    if (!status && code == L::kProgressCode)
        return EReaderResult::InProgress;
    out.kind = '1';
    out.x = frame[2];
    out.y = frame[3];
    return EReaderResult::Ok;
}
