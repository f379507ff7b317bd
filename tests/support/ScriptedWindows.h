/*
 * One object stands in for both window interfaces. Each override appends a line to `calls`, then
 * takes the front of its own answer queue through Next; an empty queue yields a default answer
 * marked Cancelled. Card answers reach SCardOutputs through SScriptedCard::CopyTo, entries reach
 * fixed buffers through Answer, and signatures reach SSignatureOutputs through NextSignature.
 * Outputs are written only for an Ok answer, so any other result leaves the caller's buffers
 * untouched. The card prompt, both continuations and read-and-sign all draw from the one `cards`
 * queue, so a test lists their answers in call order.
 */
#pragma once
// Scripted customer windows for flow tests: each window takes the next answer of its
// list (an empty list answers "cancelled"), and every call is kept in order, card and
// signature windows alike, as one line naming the window and what the flow gave it
// (texts in UTF-8).
#include "engine/flows/CardWindows.h"
#include "engine/flows/SignatureWindows.h"
#include "platform/Cp949.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Card data a window hands back; unset texts stay empty (zero bytes).
struct SScriptedCard {
    // Any result other than Ok makes NextCard skip CopyTo and pass the result straight back.
    EWindowResult result = EWindowResult::Ok;
    std::string status;          // the card's status code
    std::string identification;  // block 1
    std::string cardNumber;      // block 2
    std::string keySerialHex;    // block 3 as hexadecimal text
    std::string encDataHex;      // block 4 as hexadecimal text (IC types)
    std::string chipDataHex;     // block 5 as hexadecimal text (IC types)
    std::string block9;
    std::string block10;
    // These blocks are copied as raw bytes, so they may contain zero bytes. The text fields, by
    // contrast, stop one byte short of their array.
    std::string cashBlock1;      // type "03": the 30-byte block (block 4 as received)
    std::string cashBlock2;      // type "03": the 151-byte block (block 5 as received)
    // Entries beyond the tenth are ignored; missing ones are written as empty fields.
    std::vector<std::string> fields; // types "02" and "03": the ten 16-byte fields
    // Only PadReadSign reads this; the other card windows ignore it.
    std::string answeredType;    // read-and-sign: the type the reader answered (empty: the one asked)

    // Every output field is overwritten, so nothing from an earlier read survives in `out`.
    void CopyTo(SCardOutputs& out) const
    {
        Put(out.block1, identification);
        Put(out.block2, cardNumber);
        Put(out.block3Hex, keySerialHex);
        Put(out.block4Hex, encDataHex);
        Put(out.block5Hex, chipDataHex);
        Put(out.block9, block9);
        Put(out.block10, block10);
        Put(out.resultCode, status);
        // Byte blocks come back whole, as the reader's answer filled them.
        std::memset(out.block4, 0, sizeof(out.block4));
        std::memset(out.block5, 0, sizeof(out.block5));
        // A block longer than its buffer is cut at the buffer's size; a shorter one leaves the
        // remaining bytes zero.
        std::memcpy(out.block4, cashBlock1.data(), std::min(cashBlock1.size(), sizeof(out.block4)));
        std::memcpy(out.block5, cashBlock2.data(), std::min(cashBlock2.size(), sizeof(out.block5)));
        for (std::size_t i = 0; i < 10; ++i)
            Put(out.fields[i], i < fields.size() ? fields[i] : std::string());
    }

    // The whole array is zeroed and at most N - 1 bytes are copied, so the last byte is always
    // zero. For example, a 20-character text in a char[17] keeps 16 characters, and "03" fits a
    // char[3] with its terminator.
    template <std::size_t N>
    static void Put(char (&field)[N], const std::string& text)
    {
        std::memset(field, 0, N);
        std::memcpy(field, text.data(), std::min(text.size(), N - 1));
    }
};

// A PIN, number or account answer.
struct SScriptedEntry {
    EWindowResult result = EWindowResult::Ok;
    std::string text;
};

// A signature window's answer.
struct SScriptedSignature {
    EWindowResult result = EWindowResult::Ok;
    std::string record;
};

class CScriptedWindows final : public CCardWindows, public CSignatureWindows {
public:
    std::deque<SScriptedCard> cards;       // card prompt, read-and-sign and both continuations, in turn
    std::deque<SScriptedEntry> pinEntries; // cash IC PIN
    std::deque<SScriptedEntry> customerNumbers;
    std::deque<SScriptedEntry> cardPins;   // 16-byte PIN blocks
    std::deque<SScriptedEntry> accounts;
    std::deque<SScriptedSignature> signatures; // read-and-sign, pad and touch signatures
    std::vector<std::string> calls;

    EWindowResult ShowCardPrompt(int port, std::string_view type, std::string_view amount, char entryMode, char option,
                                 std::string_view readerText, SCardOutputs& out) override
    {
        // The reader text is written in brackets so that an empty text still shows in the call
        // line.
        Call("CardPrompt " + std::to_string(port) + " " + std::string(type) + " " + std::string(amount) + " " +
             entryMode + " " + option + " [" + std::string(readerText) + "]");
        return NextCard(out);
    }
    EWindowResult ContinueAfterPin(int port, std::string_view type, char entryMode, std::string_view pinAnswer,
                                   SCardOutputs& out) override
    {
        Call("ContinuePin " + std::to_string(port) + " " + std::string(type) + " " + entryMode + " [" +
             std::string(pinAnswer) + "]");
        return NextCard(out);
    }
    EWindowResult ContinueAfterAccount(int port, std::string_view type, char entryMode, std::string_view account,
                                       SCardOutputs& out) override
    {
        Call("ContinueAccount " + std::to_string(port) + " " + std::string(type) + " " + entryMode + " [" +
             std::string(account) + "]");
        return NextCard(out);
    }
    void ResetReaderAfterCancel(int port) override { Call("Reset " + std::to_string(port)); }

    // Unlike Answer, this neither clears the buffer nor adds a terminator. It writes only the
    // text's bytes, cut to the span, and reports their count in `entered`, which stays 0 on a
    // cancel.
    EWindowResult ShowPinEntry(int port, int baud, std::span<char> out, std::size_t& entered) override
    {
        Call("PinEntry " + std::to_string(port) + " " + std::to_string(baud));
        entered = 0;
        const SScriptedEntry entry = Next(pinEntries);
        if (entry.result == EWindowResult::Ok) {
            entered = std::min(entry.text.size(), out.size());
            std::memcpy(out.data(), entry.text.data(), entered);
        }
        return entry.result;
    }
    EWindowResult ShowCustomerNumberEntry(int port, int baud, std::span<char, 40> out) override
    {
        Call("CustomerNumber " + std::to_string(port) + " " + std::to_string(baud));
        // Through Answer, the 40-byte buffer is cleared and the text is copied, cut at 40 bytes.
        return Answer(customerNumbers, out.data(), out.size());
    }
    EWindowResult ShowCardPinEntry(std::string_view cardNumberText, int port, int baud,
                                   std::span<char, 16> pinBlock) override
    {
        Call("CardPin [" + std::string(cardNumberText) + "] " + std::to_string(port) + " " + std::to_string(baud));
        return Answer(cardPins, pinBlock.data(), pinBlock.size());
    }
    EWindowResult ShowAccountSelection(int port, int baud, const char (&fields)[10][17], std::string_view lastField,
                                       std::span<char, 16> account) override
    {
        // The first two account fields are logged as C strings, together with the last field.
        Call("AccountSelection " + std::to_string(port) + " " + std::to_string(baud) + " [" + fields[0] + "] [" +
             fields[1] + "] " + std::string(lastField));
        return Answer(accounts, account.data(), account.size());
    }
    void ShowNotice(std::string_view firstLine, std::string_view secondLine) override
    {
        // The notice lines arrive in CP949 and are converted so that `calls` holds UTF-8
        // throughout.
        Call("Notice [" + CCp949::ToUtf8(firstLine) + "] [" + CCp949::ToUtf8(secondLine) + "]");
    }

    EWindowResult PadReadSign(int readerPort, char (&readerMode)[3], std::string_view totalText,
                              std::string_view inputMode, SCardOutputs& card, SSignatureOutputs& signature,
                              std::string_view signFile) override
    {
        Call("PadReadSign " + std::to_string(readerPort) + " " + readerMode + " " + std::string(totalText) + " " +
             std::string(inputMode) + " [" + std::string(signFile) + "]");
        // The answered type is read before NextCard pops the front entry. With an empty queue it
        // stays empty and the read comes back Cancelled.
        const std::string answered = cards.empty() ? "" : cards.front().answeredType;
        const EWindowResult read = NextCard(card);
        if (read != EWindowResult::Ok)
            return read;
        // The reader mode is rewritten only after a successful read. The signature then comes from
        // the `signatures` queue, so each read-and-sign uses one card answer and one signature
        // answer.
        if (!answered.empty())
            SScriptedCard::Put(readerMode, answered);
        return NextSignature(signature);
    }
    EWindowResult PadSign(int padPort, int baud, std::string_view amountText, SSignatureOutputs& signature,
                          std::string_view signFile) override
    {
        Call("PadSign " + std::to_string(padPort) + " " + std::to_string(baud) + " " + std::string(amountText) + " [" +
             std::string(signFile) + "]");
        return NextSignature(signature);
    }
    EWindowResult TouchSign(SSignatureOutputs& signature, std::string_view signFile) override
    {
        Call("TouchSign [" + std::string(signFile) + "]");
        return NextSignature(signature);
    }

private:
    void Call(const std::string& line) { calls.push_back(line); }

    template <typename T>
    static T Next(std::deque<T>& answers)
    {
        // A test that lists too few answers sees a cancel here, not an empty-deque access.
        if (answers.empty()) {
            T cancelled;
            cancelled.result = EWindowResult::Cancelled;
            return cancelled;
        }
        T next = answers.front();
        answers.pop_front();
        return next;
    }

    EWindowResult NextCard(SCardOutputs& out)
    {
        const SScriptedCard card = Next(cards);
        if (card.result == EWindowResult::Ok)
            card.CopyTo(out);
        return card.result;
    }

    // On Ok, the buffer is zeroed and the text copied, cut at `size`; on any other result the
    // buffer is left untouched.
    EWindowResult Answer(std::deque<SScriptedEntry>& answers, char* out, std::size_t size)
    {
        const SScriptedEntry entry = Next(answers);
        if (entry.result == EWindowResult::Ok) {
            std::memset(out, 0, size);
            std::memcpy(out, entry.text.data(), std::min(entry.text.size(), size));
        }
        return entry.result;
    }

    EWindowResult NextSignature(SSignatureOutputs& signature)
    {
        const SScriptedSignature next = Next(signatures);
        if (next.result == EWindowResult::Ok) {
            // The record is wiped before copying so that no bytes from an earlier signature
            // remain. The length is capped at kCapacity.
            signature.Wipe();
            signature.length = std::min(next.record.size(), SSignatureOutputs::kCapacity);
            std::memcpy(signature.record, next.record.data(), signature.length);
        }
        return next.result;
    }
};
