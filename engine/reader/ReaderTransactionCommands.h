#pragma once
#include "engine/reader/ReaderLink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string_view>

// The reader commands of a payment, run over an open CReaderLink: the card-read request
// and the wait for the card's data, the cash IC continuations after PIN entry and account
// choice, PIN and customer-number entry, the card PIN, account selection, the signature
// start and the signature data request, and the one-frame poll of the worker threads.
//
// Every operation returns the reader results of CReaderLink (0, 2, 4 to 8; PollReaderEvent
// also -1 for "in progress"). Responses are read only within the received frame: a field
// that the frame does not reach is left zero, and a frame too short for its fixed layout
// counts as malformed. Areas that held card data, PIN blocks or signatures are wiped with
// CSecureWipe by their destructors and by Wipe(); the link's frame buffer is wiped after
// every request or response that carried such data.
class CReaderTransactionCommands {
public:
    static constexpr std::size_t kIcDataCapacity = 1536;     // the caller's IC data area
    static constexpr std::size_t kEntryCapacity = 40;        // PIN / customer number answer area
    static constexpr std::size_t kSignatureCapacity = 1536;  // signature data area
    static constexpr std::size_t kLineWidth = 16;            // one pad display line
    static constexpr std::uint8_t kPenLifted = 239;
    // Fixed engine constant sent with the card read, the card PIN and the signature start.
    static constexpr std::string_view kReaderKey = "5E1A09C3D47B28F6";

    using PadLines = std::array<std::string_view, 4>;  // CP949, cut or padded to 16 bytes

    // The outputs of ReceiveCardData. Texts carry a terminating zero byte after their width.
    struct SCardData {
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

        SCardData() { Wipe(); }
        ~SCardData() { Wipe(); }
        SCardData(const SCardData&) = delete;
        SCardData& operator=(const SCardData&) = delete;
        void Wipe();
    };

    struct SEntryAnswer {           // ReceivePinEntry
        std::size_t count;          // bytes kept (the reader's count, at most kEntryCapacity)
        bool truncated;             // the reader sent more than the area holds
        std::uint8_t bytes[kEntryCapacity + 1];  // the entered bytes and a zero byte
        SEntryAnswer() { Wipe(); }
        ~SEntryAnswer() { Wipe(); }
        SEntryAnswer(const SEntryAnswer&) = delete;
        SEntryAnswer& operator=(const SEntryAnswer&) = delete;
        void Wipe();
    };

    struct SCardPinAnswer {         // ReceiveCardPinEntry
        int count;
        std::uint8_t extra[2];
        std::uint8_t pinBlock[16];
        SCardPinAnswer() { Wipe(); }
        ~SCardPinAnswer() { Wipe(); }
        SCardPinAnswer(const SCardPinAnswer&) = delete;
        SCardPinAnswer& operator=(const SCardPinAnswer&) = delete;
        void Wipe();
    };

    struct SAccountAnswer {         // ReceiveAccountSelection
        std::uint16_t frameLength;  // the frame's LEN field
        std::uint8_t account[16];   // the first 16 data bytes, zero-filled when fewer came
        SAccountAnswer() { Wipe(); }
        ~SAccountAnswer() { Wipe(); }
        void Wipe();
    };

    struct SSignatureData {         // ReceiveSignature
        std::uint8_t header[16];
        std::size_t length;         // bytes kept in data (at most kSignatureCapacity)
        bool truncated;             // the pad announced more than the area holds
        std::uint8_t data[kSignatureCapacity];
        bool hasTrailer;
        std::uint8_t trailer[32];
        SSignatureData() { Wipe(); }
        ~SSignatureData() { Wipe(); }
        SSignatureData(const SSignatureData&) = delete;
        SSignatureData& operator=(const SSignatureData&) = delete;
        void Wipe();
    };

    struct SReaderEvent {           // PollReaderEvent
        char kind = '0';            // '1' when an event was read
        std::uint8_t x = 0, y = 0;  // frame offsets 2 and 3 (pad coordinates of a status frame)
        char cardEvent = '0';       // '1' when the reader sent its card data
    };

    explicit CReaderTransactionCommands(CReaderLink& link);

    // The local clock used for the date and time of the card read (tests fix it).
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

    // 0x10, accepted by silence (4 attempts). Type and amount as digit strings; the amount
    // is right-aligned in 10 digits with leading zeros; text left-aligned in 32 bytes.
    int RequestCardRead(std::string_view type, std::string_view amount, char entryMode, char option,
                        std::string_view text);
    // Waits for the answer to 0x10, 0x18 or 0x32 (see the .cpp for the steps). One wait
    // spans the calls that return 7 (the worker calls again): the request of entry modes
    // "1" and "3" and the mark of an answered prompt hold until a call returns anything
    // else or a new card read or continuation starts another wait. 0 a final
    // frame arrived (outputs filled when its code suits the type), 2, 4 ESC, 5 EOT, 6 NAK,
    // 7 a second of silence (or 30 s of nothing but progress), 8 three malformed (or too
    // short) frames or a line that hung up. The link's LastResult() keeps the result of
    // the latest receive.
    int ReceiveCardData(std::string_view type, char entryMode, SCardData& out);
    // 0x18 with the first 6 bytes of the PIN entry result; 0x32 with the 16-byte account.
    int ContinueWithPin(std::span<const std::uint8_t> pinEntry);
    int ContinueWithAccount(std::span<const std::uint8_t> account);

    // 0xA3: kind 0 customer PIN, 1 customer identification number.
    int StartPinEntry(int kind, const PadLines& lines);
    int ReceivePinEntry(SEntryAnswer& out);
    // 0xA4: the card number text up to its first "=", every "*" sent as "0" (at most 40).
    int StartCardPinEntry(std::string_view cardNumber, const PadLines& lines);
    int ReceiveCardPinEntry(SCardPinAnswer& out);
    // 0xC3: title (16), then each field with its own length (up to its first zero byte,
    // at most 16) closed by FS, then the 2-character last field.
    int StartAccountSelection(std::string_view title, std::span<const std::string_view> fields,
                              std::string_view last);
    int ReceiveAccountSelection(SAccountAnswer& out);

    // 0xA1, accepted by silence (3 attempts).
    int StartSignature(const PadLines& lines);
    // 0xA2 and its 0xB2 answer; EOT closes the exchange except after ESC.
    int ReceiveSignature(SSignatureData& out);
    // One frame, status frames included, within 100 ms; -1 for an "in progress" frame.
    int PollReaderEvent(SReaderEvent& out);

    // ---- the responses, read from a received frame's data bytes (no port needed) ----
    // The card answer `code` into `out` when it suits `type` (0x11 and 0x13 for IC types,
    // 0x31 and 0x33 for "03"); any other code copies nothing and is true. False, copying
    // nothing, when the data is too short for the layout of a code that suits the type.
    static bool ParseCardAnswer(std::string_view type, std::uint8_t code, std::span<const std::uint8_t> data,
                                bool promptAnswered, SCardData& out);
    // The 0x11 layout whatever the type (the quick look of entry modes "1" and "3").
    static bool ParseIcCardAnswer(std::span<const std::uint8_t> data, bool promptAnswered, SCardData& out);
    // 0xB3, 0xB4: 0 or 8 (count not two digits, or data shorter than the answer).
    static int ParseEntryAnswer(std::span<const std::uint8_t> data, SEntryAnswer& out);
    static int ParseCardPinAnswer(std::span<const std::uint8_t> data, SCardPinAnswer& out);
    // 0xD3: the frame's LEN and the first 16 data bytes (zero-filled when fewer came).
    static void ParseAccountAnswer(std::uint16_t frameLength, std::span<const std::uint8_t> data, SAccountAnswer& out);
    // 0xB2: false (nothing copied) when the data is shorter than its length field says.
    static bool ParseSignatureAnswer(std::span<const std::uint8_t> data, SSignatureData& out);
    // A whole frame from STX (a status frame included) as a pad event: 0, -1 for 0x34,
    // 8 for fewer than the 4 bytes up to the code.
    static int ParseReaderEvent(std::span<const std::uint8_t> frame, SReaderEvent& out);

private:
    // What the current card-data wait has done so far.
    struct SCardWait {
        bool requested = false;       // entry modes "1"/"3": looked for waiting data, sent 0xA2
        bool promptAnswered = false;  // a 0x16 was answered with 0x17 "00"
    };

    int WaitForCardData(std::string_view type, char entryMode, SCardData& out);
    std::span<const std::uint8_t> ReceivedData() const;
    void WipeFrameBuffer();
    std::size_t BuildCardRead(std::uint8_t* buffer, std::string_view type, std::string_view amount, char entryMode,
                              char option, std::string_view text) const;

    CReaderLink& m_link;
    std::function<std::time_t()> m_clock;
    SCardWait m_cardWait;
};
