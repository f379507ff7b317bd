// Arbitrary response data from the reader into the transaction answer readers: the card
// answers (0x11, 0x13, 0x31, 0x33) for an IC and the cash IC type, the entry, card PIN,
// account and signature answers, and the pad event of the poll. Nothing may be read past
// the data (it lies in a heap block of exactly its size), every result must be one that
// the command can return, and the kept lengths must stay inside their areas.
#include "engine/reader/ReaderTransactionCommands.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using Commands = CReaderTransactionCommands;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CardAnswer(std::uint8_t selector, std::uint8_t code, std::span<const std::uint8_t> data)
{
    static const char* const kTypes[] = {"01", "03", "06", "10", "05", "99"};
    Commands::SCardData out;
    const bool prompt = (selector & 0x80) != 0;
    Commands::ParseCardAnswer(kTypes[selector % 6], code, data, prompt, out);
    Require(out.icLength <= Commands::kIcDataCapacity);
    Require(out.block1[32] == 0 && out.block2[40] == 0 && out.block10[16] == 0 && out.resultCode[2] == 0);
    for (const auto& field : out.fields)
        Require(field[16] == 0);

    Commands::SCardData look;
    if (Commands::ParseIcCardAnswer(data, prompt, look))
        Require(look.icLength <= Commands::kIcDataCapacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t selector = input[0];
    const std::uint8_t code = input[1];
    // Exactly the data bytes on the heap, so any read beyond them is caught.
    const std::vector<std::uint8_t> bytes(input + 2, input + size);
    const std::span<const std::uint8_t> data(bytes);

    switch (selector % 6) {
    case 0:
        CardAnswer(selector / 6, code, data);
        break;
    case 1: {
        Commands::SEntryAnswer out;
        const int result = Commands::ParseEntryAnswer(data, out);
        Require(result == 0 || result == 8);
        Require(out.count <= Commands::kEntryCapacity && out.bytes[out.count] == 0);
        break;
    }
    case 2: {
        Commands::SCardPinAnswer out;
        const int result = Commands::ParseCardPinAnswer(data, out);
        Require(result == 0 || result == 8);
        Require(out.count >= 0 && out.count <= 99);
        break;
    }
    case 3: {
        Commands::SAccountAnswer out;
        Commands::ParseAccountAnswer(static_cast<std::uint16_t>(data.size() + 2), data, out);
        break;
    }
    case 4: {
        Commands::SSignatureData out;
        if (Commands::ParseSignatureAnswer(data, out))
            Require(out.length <= Commands::kSignatureCapacity);
        break;
    }
    default: {
        // The whole frame as the poll sees it, STX first (status frames included).
        Commands::SReaderEvent out;
        const int result = Commands::ParseReaderEvent(data, out);
        Require(result == 0 || result == -1 || result == 8);
        break;
    }
    }
    return 0;
}
