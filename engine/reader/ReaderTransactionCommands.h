#pragma once
#include "engine/reader/ReaderLink.h"
#include "engine/reader/ReaderTransactionAnswers.h"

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
// Requests are written through CReaderTransactionLayouts; answers are read by
// CReaderTransactionAnswers into the output areas below.
//
// Every operation returns the link's results (Ok, NotOpen, Cancelled to Bad;
// PollReaderEvent also InProgress). The link's frame buffer is wiped after every request
// or response that carried card data, PIN blocks, amounts or signatures.
class CReaderTransactionCommands {
public:
    static constexpr std::size_t kIcDataCapacity = CReaderTransactionAnswers::kIcDataCapacity;
    static constexpr std::size_t kEntryCapacity = CReaderTransactionAnswers::kEntryCapacity;
    static constexpr std::size_t kSignatureCapacity = CReaderTransactionAnswers::kSignatureCapacity;
    static constexpr std::size_t kLineWidth = 16;            // one pad display line
    static constexpr std::uint8_t kPenLifted = 239;

    using PadLines = std::array<std::string_view, 4>;  // CP949, cut or padded to 16 bytes

    // The output areas (see CReaderTransactionAnswers).
    using SCardData = CReaderTransactionAnswers::SCardData;            // ReceiveCardData
    using SEntryAnswer = CReaderTransactionAnswers::SEntryAnswer;      // ReceivePinEntry
    using SCardPinAnswer = CReaderTransactionAnswers::SCardPinAnswer;  // ReceiveCardPinEntry
    using SAccountAnswer = CReaderTransactionAnswers::SAccountAnswer;  // ReceiveAccountSelection
    using SSignatureData = CReaderTransactionAnswers::SSignatureData;  // ReceiveSignature
    using SReaderEvent = CReaderTransactionAnswers::SReaderEvent;      // PollReaderEvent

    explicit CReaderTransactionCommands(CReaderLink& link);

    // The local clock used for the date and time of the card read (tests fix it).
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

    // 0x10, accepted by silence (4 attempts). Type and amount as digit strings; the amount
    // is right-aligned in 10 digits with leading zeros; text left-aligned in 32 bytes.
    EReaderResult RequestCardRead(std::string_view type, std::string_view amount, char entryMode, char option,
                                  std::string_view text);
    // Waits for the answer to 0x10, 0x18 or 0x32 (see the .cpp for the steps). One wait
    // spans the calls that return Silence (the worker calls again): the request of entry
    // modes "1" and "3" and the mark of an answered prompt hold until a call returns
    // anything else or a new card read or continuation starts another wait. Ok a final
    // frame arrived (outputs filled when its code suits the type), NotOpen, Cancelled ESC,
    // Ended EOT, OpenFailed NAK, Silence a second of silence (or 30 s of nothing but
    // progress), Bad three malformed (or too short) frames or a line that hung up. The
    // link's LastResult() keeps the result of the latest receive.
    EReaderResult ReceiveCardData(std::string_view type, char entryMode, SCardData& out);
    // 0x18 with the first 6 bytes of the PIN entry result; 0x32 with the 16-byte account.
    EReaderResult ContinueWithPin(std::span<const std::uint8_t> pinEntry);
    EReaderResult ContinueWithAccount(std::span<const std::uint8_t> account);

    // 0xA3: kind 0 customer PIN, 1 customer identification number.
    EReaderResult StartPinEntry(int kind, const PadLines& lines);
    EReaderResult ReceivePinEntry(SEntryAnswer& out);
    // 0xA4: the card number text up to its first "=", every "*" sent as "0" (at most 40).
    EReaderResult StartCardPinEntry(std::string_view cardNumber, const PadLines& lines);
    EReaderResult ReceiveCardPinEntry(SCardPinAnswer& out);
    // 0xC3: title (16), then each field with its own length (up to its first zero byte,
    // at most 16) closed by FS, then the 2-character last field.
    EReaderResult StartAccountSelection(std::string_view title, std::span<const std::string_view> fields,
                                        std::string_view last);
    EReaderResult ReceiveAccountSelection(SAccountAnswer& out);

    // 0xA1, accepted by silence (3 attempts).
    EReaderResult StartSignature(const PadLines& lines);
    // 0xA2 and its 0xB2 answer; EOT closes the exchange except after ESC.
    EReaderResult ReceiveSignature(SSignatureData& out);
    // One frame, status frames included, within 100 ms; InProgress for an "in progress" frame.
    EReaderResult PollReaderEvent(SReaderEvent& out);

private:
    // What the current card-data wait has done so far.
    struct SCardWait {
        bool requested = false;       // entry modes "1"/"3": looked for waiting data, sent 0xA2
        bool promptAnswered = false;  // a 0x16 was answered with 0x17 "00"
    };

    EReaderResult WaitForCardData(std::string_view type, char entryMode, SCardData& out);
    // The frame in the link's buffer, STX to the last data byte.
    std::span<const std::uint8_t> ReceivedFrame() const;
    // Pattern B for a pad request laid out by `build`; the frame buffer is wiped after it.
    EReaderResult StartOnPad(const std::function<std::size_t(std::uint8_t*)>& build, int attempts);
    // Pattern C for `code`, then `parse` on the frame; the frame buffer is wiped after it.
    EReaderResult ReceiveFromPad(std::uint8_t code,
                                 const std::function<EReaderResult(std::span<const std::uint8_t>)>& parse);
    std::size_t BuildCardRead(std::uint8_t* buffer, std::string_view type, std::string_view amount, char entryMode,
                              char option, std::string_view text) const;

    CReaderLink& m_link;
    std::function<std::time_t()> m_clock;
    SCardWait m_cardWait;
};
