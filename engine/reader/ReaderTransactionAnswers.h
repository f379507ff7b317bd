#pragma once
#include "engine/reader/ReaderResult.h"
#include "platform/WipedArea.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The reader's answers to the payment commands and the output areas they are read into.
// Every reader takes a whole received frame (STX first, data from frame offset 4; status
// frames have no data) and needs no port. Nothing is read beyond the frame: a field that
// the frame does not reach is left zero, and a frame too short for its fixed layout
// counts as malformed. The areas that hold card data, PIN blocks or signatures are wiped
// when made, when they go and by Wipe().
class CReaderTransactionAnswers {
public:
    static constexpr std::size_t kIcDataCapacity = 1536;     // the caller's IC data area
    static constexpr std::size_t kEntryCapacity = 40;        // PIN / customer number answer area
    static constexpr std::size_t kSignatureCapacity = 1536;  // signature data area

    // The card's answer. Texts carry a terminating zero byte after their width.
    struct SCardData : CWipedArea<SCardData> {
        SCardData() { Wipe(); }
        ~SCardData() { Wipe(); }
        char block1[33];            // reader identification block
        char block2[41];            // card number text
        std::uint8_t block3[10];    // key serial number
        std::uint8_t block4[48];    // encrypted card data (0x31: first 30 bytes)
        std::uint8_t block5[204];   // IC chip data (0x31: first 151 bytes)
        char block6[41];
        std::uint8_t block7[10];
        std::uint8_t block8[48];
        char block9[17];
        char block10[17];           // "01" + 14 spaces asks for the card PIN
        char resultCode[3];         // card result code
        std::size_t icLength;       // bytes kept in icData (at most kIcDataCapacity)
        bool icTruncated;           // the reader announced more than the area holds
        std::uint8_t icData[kIcDataCapacity];
        char fields[10][17];        // 0x13: five fallback fields; 0x33: ten account fields
    };

    struct SEntryAnswer : CWipedArea<SEntryAnswer> {  // PIN or customer number
        SEntryAnswer() { Wipe(); }
        ~SEntryAnswer() { Wipe(); }
        std::size_t count;          // bytes kept (the reader's count, at most kEntryCapacity)
        bool truncated;             // the reader sent more than the area holds
        std::uint8_t bytes[kEntryCapacity + 1];  // the entered bytes and a zero byte
    };

    struct SCardPinAnswer : CWipedArea<SCardPinAnswer> {
        SCardPinAnswer() { Wipe(); }
        ~SCardPinAnswer() { Wipe(); }
        int count;
        std::uint8_t extra[2];
        std::uint8_t pinBlock[16];
    };

    struct SAccountAnswer : CWipedArea<SAccountAnswer> {
        SAccountAnswer() { Wipe(); }
        ~SAccountAnswer() { Wipe(); }
        std::uint16_t frameLength;  // the frame's LEN field
        std::uint8_t account[16];   // the first 16 data bytes, zero-filled when fewer came
    };

    struct SSignatureData : CWipedArea<SSignatureData> {
        SSignatureData() { Wipe(); }
        ~SSignatureData() { Wipe(); }
        std::uint8_t header[16];
        std::size_t length;         // bytes kept in data (at most kSignatureCapacity)
        bool truncated;             // the pad announced more than the area holds
        std::uint8_t data[kSignatureCapacity];
        bool hasTrailer;
        std::uint8_t trailer[32];
    };

    struct SReaderEvent {           // a pad event of the poll
        char kind = '0';            // '1' when an event was read
        std::uint8_t x = 0, y = 0;  // frame offsets 2 and 3 (pad coordinates of a status frame)
        char cardEvent = '0';       // '1' when the reader sent its card data
    };

    // The card answer into `out` when its code suits `type` (0x11 and 0x13 for IC types,
    // 0x31 and 0x33 for "03"); any other code copies nothing and is true. False, copying
    // nothing, when the frame is too short for the layout of a code that suits the type.
    static bool ParseCardAnswer(std::string_view type, std::span<const std::uint8_t> frame, bool promptAnswered,
                                SCardData& out);
    // The 0x11 layout whatever the type and code (the quick look of entry modes "1" and "3").
    static bool ParseIcCardAnswer(std::span<const std::uint8_t> frame, bool promptAnswered, SCardData& out);
    // 0xB3, 0xB4: Ok, or Bad (count not two digits, or a frame shorter than the answer).
    static EReaderResult ParseEntryAnswer(std::span<const std::uint8_t> frame, SEntryAnswer& out);
    static EReaderResult ParseCardPinAnswer(std::span<const std::uint8_t> frame, SCardPinAnswer& out);
    // 0xD3: the frame's LEN and the first 16 data bytes (zero-filled when fewer came).
    static void ParseAccountAnswer(std::span<const std::uint8_t> frame, SAccountAnswer& out);
    // 0xB2: false (nothing copied) when the data is shorter than its length field says.
    static bool ParseSignatureAnswer(std::span<const std::uint8_t> frame, SSignatureData& out);
    // Any frame (a status frame included) as a pad event: Ok, InProgress for 0x34, Bad for
    // fewer than the 4 bytes up to the code.
    static EReaderResult ParseReaderEvent(std::span<const std::uint8_t> frame, SReaderEvent& out);
};
