#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the simulated reader answers: the card it reads, what the customer types and
// signs, its maintenance replies and the faults it injects. Plain data; the JSON form is
// read by CReaderSimScenarioParser and documented in tools/readersim/README.md.
// Every byte field holds the exact bytes that go on the wire (text already in CP949).
class CReaderSimScenario {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Extras around a reply that the reader sends some time after a command
    // (card data, PIN answer, account answer, signature strokes).
    struct SDeferred {
        int delayMs = 500;            // after the command; over 100 ms so that silence accepts it
        std::vector<Bytes> before;    // raw byte runs sent first (garbage, status frames, ...)
        int progress = 0;             // 0x34 "in progress" frames before the answer
        int statusFloodMs = 0;        // status frames without pause for this long before the answer
        bool prompt = false;          // a 0x16 frame, then wait for the engine's 0x17
        int badFrames = 0;            // copies of the answer with a wrong check byte first
        std::string replace;          // "", "nak", "esc", "eot" or "silence" instead of the answer
    };

    struct SStroke {
        std::vector<std::pair<int, int>> points;  // pad coordinates, x 0..127, y 0..63
        bool lift = true;                         // the pen is lifted (239, 239) after the points
        int pauseMs = 0;                          // then nothing is sent for this long
    };

    // One card read: the reply to one 0x10 request (and, for a cash IC card, to the
    // continuations 0x18 and 0x32 that follow it).
    struct SCardRead {
        std::string kind = "credit";  // credit, fallback, swipe, msr, cashic, raw
        std::uint8_t code = 0x11;     // 0x11, 0x13, 0x31 or 0x33 (raw: any)
        std::string result = "00";    // card result code
        Bytes identification;         // card block 1, 32
        Bytes cardNumber;             // card block 2, 40 (text)
        Bytes keySerial;              // card block 3, 10
        Bytes encData;                // card block 4, 48
        Bytes chipData;               // card block 5, 204
        Bytes block6, block7, block8; // 40, 10, 48
        Bytes block9;                 // 16
        Bytes icData;                 // n bytes (read-and-sign: the signature record)
        std::string pinCount = "00";  // "01" asks the credit flow for the card PIN
        Bytes block10;                // 16
        std::vector<Bytes> fields;    // 0x13: five fields; 0x33: ten account fields
        Bytes cashBlock1, cashBlock2; // 0x31: 30 and 151 bytes
        std::vector<std::string> statuses;  // cash IC: result codes of the 0x31 replies in turn
        Bytes rawData;                // kind raw: the data bytes as they are
        SDeferred deferred;
        std::vector<SStroke> strokes; // read-and-sign (entry mode 1 or 3): pen strokes first
        int pointDelayMs = 10;
    };

    struct SEntry {                   // answer of 0xA3 (PIN or customer number)
        Bytes bytes;
        SDeferred deferred;
    };

    struct SCardPin {                 // answer of 0xA4
        std::string count = "01";
        Bytes extra = {'0', '0'};
        Bytes pinBlock;               // 16
        SDeferred deferred;
    };

    struct SAccountChoice {           // answer of 0xC3
        int index = 0;                // which of the offered fields is chosen
        Bytes account;                // explicit 16 bytes instead of the offered field
        SDeferred deferred;
    };

    struct SSignature {               // strokes after 0xA1 and the 0xB2 answer to 0xA2
        std::vector<SStroke> strokes;
        int pointDelayMs = 10;
        Bytes header;                 // 16
        Bytes data;                   // empty: the record drawn from the strokes, encrypted
        bool hasData = false;         // data given explicitly (possibly empty)
        Bytes trailer;                // 32 or none
        SDeferred deferred;           // delay before the first stroke
    };

    struct SFault {
        int command = -1;             // code byte the rule applies to; -1 every command
        int from = 1;                 // first occurrence (1-based) of that command
        int times = 1;                // how many occurrences; 0 = all from `from` on
        std::string reply;            // "", ack, nak, esc, eot, silence, badLrc, badLength, truncated, frame
        std::uint8_t code = 0;        // reply "frame": this code ...
        Bytes data;                   // ... with this data
        std::vector<Bytes> before;    // raw byte runs sent before the reply
        int delayMs = 0;              // before the reply
    };

    struct SFirmware {
        std::string reply = "ack";    // ack or 57
        int nakAtBlock = 0;           // 1-based block answered by NAK (0 none)
        std::string result = "00";
        Bytes message;                // 20
    };

    // Maintenance replies (Part of the reader command set).
    Bytes readerIdentification;       // 32
    Bytes readerVersion;              // 10
    Bytes readerInfo2;                // 5
    Bytes readerInfo3;                // 2
    std::vector<std::string> cardStates = {"01"};
    struct SSelfCheck { std::string result = "00"; Bytes detail; };
    std::vector<SSelfCheck> selfChecks = {SSelfCheck{}};
    Bytes keyIdentifier;              // 32
    Bytes keyData;                    // 128
    std::string keyCode = "00";
    Bytes updateIdentification;       // 32
    Bytes updateVersion;              // 10
    Bytes updateValue;                // 4
    Bytes updateData;                 // 128
    Bytes updateTail;                 // 10
    std::string updateResult = "00";
    Bytes updateMessage;              // 20
    Bytes updateBlock;                // 32
    Bytes updateAnswerVersion;        // 10
    Bytes updateAnswerData;           // 128
    std::string approvalDecision = "0";  // one byte
    Bytes approvalData;               // 20
    SFirmware firmware;

    // Transaction replies; each list is used in turn and its last entry repeats.
    // An empty card list means a credit chip card (a cash IC card for type "03").
    std::vector<SCardRead> cards;
    std::vector<SEntry> pinEntries;        // kind "0"
    std::vector<SEntry> customerNumbers;   // kind "1"
    std::vector<SCardPin> cardPins;
    std::vector<SAccountChoice> accountChoices;
    std::vector<SSignature> signatures;
    std::vector<SFault> faults;

    // A healthy reader with a credit chip card.
    static CReaderSimScenario Default();
    // The built-in card of each kind, before the scenario's own fields are applied.
    static SCardRead CardPreset(const std::string& kind);
    static SSignature DefaultSignature();
};
