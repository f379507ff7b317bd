// Arbitrary response data from the reader into the transaction answer readers: the card
// answers (0x11, 0x13, 0x31, 0x33) for an IC and the cash IC type, the entry, card PIN,
// account and signature answers, and the pad event of the poll. Nothing may be read past
// the frame (it lies in a heap block of exactly its size), every result must be one that
// the command can return, and the kept lengths must stay inside their areas.
#include "engine/reader/ReaderFrame.h"
#include "engine/reader/ReaderTransactionAnswers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using Answers = CReaderTransactionAnswers;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CardAnswer(std::uint8_t selector, std::span<const std::uint8_t> frame)
{
    static const char* const kTypes[] = {"01", "03", "06", "10", "05", "99"};
    Answers::SCardData out;
    const bool prompt = (selector & 0x80) != 0;
    Answers::ParseCardAnswer(kTypes[selector % 6], frame, prompt, out);
    Require(out.icLength <= Answers::kIcDataCapacity);
    Require(out.block1[32] == 0 && out.block2[40] == 0 && out.block10[16] == 0 && out.resultCode[2] == 0);
    for (const auto& field : out.fields)
        Require(field[16] == 0);

    Answers::SCardData look;
    if (Answers::ParseIcCardAnswer(frame, prompt, look))
        Require(look.icLength <= Answers::kIcDataCapacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t selector = input[0];
    const std::uint8_t code = input[1];
    // Exactly the frame on the heap (its head, then the data bytes; no check bytes, as the
    // link hands it over), so any read beyond it is caught.
    const std::size_t n = size - 2;
    std::vector<std::uint8_t> bytes = {CReaderFrame::Stx, static_cast<std::uint8_t>((n + 2) >> 8),
                                       static_cast<std::uint8_t>(n + 2), code};
    bytes.insert(bytes.end(), input + 2, input + size);
    const std::span<const std::uint8_t> frame(bytes);

    switch (selector % 6) {
    case 0:
        CardAnswer(selector / 6, frame);
        break;
    case 1: {
        Answers::SEntryAnswer out;
        const EReaderResult result = Answers::ParseEntryAnswer(frame, out);
        Require(result == EReaderResult::Ok || result == EReaderResult::Bad);
        Require(out.count <= Answers::kEntryCapacity && out.bytes[out.count] == 0);
        break;
    }
    case 2: {
        Answers::SCardPinAnswer out;
        const EReaderResult result = Answers::ParseCardPinAnswer(frame, out);
        Require(result == EReaderResult::Ok || result == EReaderResult::Bad);
        Require(out.count >= 0 && out.count <= 99);
        break;
    }
    case 3: {
        Answers::SAccountAnswer out;
        Answers::ParseAccountAnswer(frame, out);
        Require(out.frameLength == (frame[1] << 8 | frame[2]));
        break;
    }
    case 4: {
        Answers::SSignatureData out;
        if (Answers::ParseSignatureAnswer(frame, out))
            Require(out.length <= Answers::kSignatureCapacity);
        break;
    }
    default: {
        // Any bytes as the poll's frame, STX first (status frames included).
        const std::vector<std::uint8_t> raw(input + 2, input + size);
        Answers::SReaderEvent out;
        const EReaderResult result = Answers::ParseReaderEvent(raw, out);
        Require(result == EReaderResult::Ok || result == EReaderResult::InProgress || result == EReaderResult::Bad);
        break;
    }
    }
    return 0;
}
