#pragma once
#include "platform/WipedArea.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The card data a card window hands back to a flow, as the windows copy it out of the
// reader's answer. Texts carry a terminating zero byte after their width; which fields a
// read fills depends on the transaction type (hexadecimal text for the IC types, raw
// blocks for cash IC type "03"). Wiped when built and when it goes.
struct SCardOutputs : CWipedArea<SCardOutputs> {
    char block1[33];            // identification block
    char block2[41];            // card number text as the reader masks it
    char block3Hex[21];         // key serial number, 10 bytes as hexadecimal text
    char block4Hex[97];         // IC types: encrypted card data as hexadecimal text
    char block5Hex[409];        // IC types: chip data as hexadecimal text
    std::uint8_t block4[48];    // type "03": encrypted card data as received
    std::uint8_t block5[204];   // type "03": chip data as received
    char block6[41];            // read-and-sign on the pad: the second card number text
    char block7Hex[21];         // read-and-sign: the second key serial number
    char block8Hex[97];         // read-and-sign: the second encrypted block
    char block9[17];
    char block10[17];           // "01" + 14 spaces asks for the card PIN
    char resultCode[3];         // the card's status code
    char fields[10][17];        // types "02" and "03": fallback or account fields
    char replyType[3];          // read-and-sign: the transaction type the reader answered

    SCardOutputs() { Wipe(); }
    ~SCardOutputs() { Wipe(); }
};

// How a customer window ended; the values are the windows' result codes, which the
// flows hand on to the exports.
enum class EWindowResult : int {
    Ok = 0,
    PortNotOpened = -1,
    ResetFailed = -2,
    StartFailed = -3,    // the card read or start command could not be sent
    EndedOtherwise = -4, // Enter, or (read-and-sign) card data missing or wrong
    Cancelled = -5,      // cancel, time limit, or no valid answer from the reader
};

// The customer windows a flow needs while it reads a card and asks for PIN, number or
// account, and the engine's two-line notice. The flows see only this interface; the
// modal windows behind it own their reader link and worker thread, and tests give the
// flows scripted answers instead.
class CCardWindows {
public:
    virtual ~CCardWindows() = default;

    // The card prompt: opens the reader, resets it, asks for the card and waits for it.
    virtual EWindowResult ShowCardPrompt(int port, std::string_view type, std::string_view amount, char entryMode,
                               char option, std::string_view readerText, SCardOutputs& out) = 0;
    // Windowless continuations of a cash IC read: after PIN entry (the first six bytes of
    // its answer) and after the account choice (16 bytes).
    virtual EWindowResult ContinueAfterPin(int port, std::string_view type, char entryMode, std::string_view pinAnswer,
                                 SCardOutputs& out) = 0;
    virtual EWindowResult ContinueAfterAccount(int port, std::string_view type, char entryMode, std::string_view account,
                                     SCardOutputs& out) = 0;
    // Makes the reader drop what it was doing after a cancelled window; its result is not
    // the flow's concern.
    virtual void ResetReaderAfterCancel(int port) = 0;

    // PIN on the pad: the entered bytes (as many as the reader counted, at most the
    // area); `entered` receives their count.
    virtual EWindowResult ShowPinEntry(int port, int baud, std::span<char> out, std::size_t& entered) = 0;
    // Customer number on the pad or typed on the PC: 40 bytes, the number then zeros.
    virtual EWindowResult ShowCustomerNumberEntry(int port, int baud, std::span<char, 40> out) = 0;
    // Card PIN on the pad for the card number text (up to "="): the 16-byte PIN block.
    virtual EWindowResult ShowCardPinEntry(std::string_view cardNumberText, int port, int baud, std::span<char, 16> pinBlock) = 0;
    // Account choice among the card's ten 16-byte fields: the chosen 16-byte account.
    virtual EWindowResult ShowAccountSelection(int port, int baud, const char (&fields)[10][17], std::string_view lastField,
                                     std::span<char, 16> account) = 0;

    // The two-line notice (CP949) that closes itself after three seconds; returns when it
    // has closed.
    virtual void ShowNotice(std::string_view firstLine, std::string_view secondLine) = 0;
};
