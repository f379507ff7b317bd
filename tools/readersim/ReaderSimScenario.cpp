/*
 * Builds the built-in values the parser starts from: a healthy reader's maintenance replies, the
 * card of each kind and a two-stroke signature. Two helpers make fixed-width byte fields,
 * space-padded text and a repeatable byte pattern.
 */
#include "tools/readersim/ReaderSimScenario.h"

namespace {

using Bytes = CReaderSimScenario::Bytes;

// Copies the text's bytes and resizes them to width, so shorter text is padded with fill and
// longer text is cut. Text("", 40) gives 40 spaces, and Text("V0100", 5) gives exactly those five
// characters.
Bytes Text(const std::string& text, std::size_t width, char fill = ' ')
{
    Bytes out(text.begin(), text.end());
    out.resize(width, static_cast<std::uint8_t>(fill));
    return out;
}

// Deterministic stand-ins for the reader's encrypted blocks.
Bytes Pattern(std::size_t width, std::uint8_t seed)
{
    // Each byte is seed + 7 * i modulo 256, so Pattern(48, 0x31) starts 0x31, 0x38, 0x3F, and the
    // same arguments always give the same bytes.
    Bytes out(width);
    for (std::size_t i = 0; i < width; ++i)
        out[i] = static_cast<std::uint8_t>(seed + i * 7);
    return out;
}

}  // namespace

CReaderSimScenario::SCardRead CReaderSimScenario::CardPreset(const std::string& kind)
{
    // Every kind starts from the same credit chip card, and the branches below change only what
    // differs. Kinds without a branch, such as "credit" and "raw", come back as this base card.
    SCardRead card;
    card.kind = kind;
    card.identification = Text("RZSIM-SECURE-READER-0001", 32);
    card.cardNumber = Text("941012******5678=2812", 40);
    card.keySerial = {0xFF, 0xFF, 0x98, 0x76, 0x54, 0x32, 0x10, 0xE0, 0x00, 0x01};
    card.encData = Pattern(48, 0x31);
    card.chipData = Pattern(204, 0x9F);
    card.block6 = Text("", 40);
    card.block7 = Bytes(10, 0);
    card.block8 = Bytes(48, 0);
    card.block9 = Text("RZSIM-BLOCK9", 16);
    card.block10 = Text("", 16);
    for (int i = 0; i < 5; ++i)
        card.fields.push_back(Text("FALLBACK" + std::to_string(i + 1), 16));

    if (kind == "fallback") {
        // The chip could not be read: the reader asks for the magnetic stripe.
        card.code = 0x13;
        card.result = "01";
    } else if (kind == "swipe") {
        // A chip card went through the stripe slot: the terminal must ask for the chip.
        card.result = "09";
        card.chipData = Bytes(204, 0);
    } else if (kind == "msr") {
        card.cardNumber = Text("9410123456785678=28121010000000000000", 40);
        card.chipData = Bytes(204, 0);
    } else if (kind == "refused") {
        card.result = "10";
    } else if (kind == "cashic") {
        card.code = 0x33;
        card.result = "10";
        // The five fallback fields give way to ten 16-byte account fields: two numbered accounts
        // and eight blanks.
        card.fields.clear();
        card.fields.push_back(Text("110-123-456789", 16));
        card.fields.push_back(Text("220-987-654321", 16));
        for (int i = 2; i < 10; ++i)
            card.fields.push_back(Text("", 16));
        card.cashBlock1 = Pattern(30, 0x41);
        card.cashBlock2 = Pattern(151, 0x52);
        card.statuses = {"02", "00"};
    }
    return card;
}

CReaderSimScenario::SSignature CReaderSimScenario::DefaultSignature()
{
    SSignature sign;
    SStroke first;
    // The first stroke has 11 points, with x from 20 to 60 in steps of 4 and y falling from 40 to
    // 20 ((60 - 20) / 2 = 20).
    for (int x = 20; x <= 60; x += 4)
        first.points.emplace_back(x, 40 - (x - 20) / 2);
    SStroke second;
    // The second stroke has 9 points, with x from 70 to 110 in steps of 5. Integer division makes
    // y climb from 20 to 33 ((110 - 70) / 3 = 13).
    for (int x = 70; x <= 110; x += 5)
        second.points.emplace_back(x, 20 + (x - 70) / 3);
    sign.strokes = {first, second};
    sign.header = Text("RZSIM-SIGN-HDR", 16);
    sign.deferred.delayMs = 400;
    return sign;
}

CReaderSimScenario CReaderSimScenario::Default()
{
    CReaderSimScenario s;
    s.readerIdentification = Text("RZSIM-SECURE-READER-0001", 32);
    s.readerVersion = Text("1009RZSM01", 10);
    s.readerInfo2 = Text("V0100", 5);
    s.readerInfo3 = Text("01", 2);
    s.selfChecks = {SSelfCheck{"00", Text("SELF CHECK OK", 20)}};
    s.keyIdentifier = Text("RZSIMKEYID000001RZSIMKEYID000001", 32);
    s.keyData = Pattern(128, 0x11);
    // These are copies taken now. A scenario that later overrides the reader's identification or
    // version leaves the update values at these defaults unless it sets them as well.
    s.updateIdentification = s.readerIdentification;
    s.updateVersion = s.readerVersion;
    s.updateValue = Text("0100", 4);
    s.updateData = Pattern(128, 0x21);
    s.updateTail = Text("RZSIM-TAIL", 10);
    s.updateMessage = Text("UPDATE ACCEPTED", 20);
    s.updateBlock = Text("RZSIM-NEW-CERT-0002", 32);
    s.updateAnswerVersion = Text("1009RZSM02", 10);
    s.updateAnswerData = Pattern(128, 0x37);
    s.approvalData = Text("RZSIM-2ND-GEN-OK", 20);
    s.firmware.message = Text("BLOCK OK", 20);
    return s;
}
