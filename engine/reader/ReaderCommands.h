#pragma once
#include "engine/reader/ReaderFieldWriter.h"
#include "engine/reader/ReaderLink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// The reader's maintenance commands over a CReaderLink: reset, card accept, card state,
// card eject, reader information, self-check, key renewal, firmware-update authorisation
// and the completion of an approved IC transaction. Each request and each response is
// read or written through its table in CReaderCommandLayouts; a response shorter than its
// table is refused (Bad) rather than read from stale buffer bytes. Every copy is bounded by
// the fixed-size output fields below. Results are the link's (Ok, NotOpen, Cancelled,
// Ended, Silence, Bad).
class CReaderCommands {
public:
    static constexpr int kAckWaitMs = 10000;      // ACK of reset, accept, eject
    static constexpr int kCommandPauseMs = 200;   // after sending reset and accept
    static constexpr int kReplyWaitMs = 20000;    // card state, information, self-check, update
    static constexpr int kKeyDataWaitMs = 10000;
    static constexpr int kApprovalWaitMs = 5000;
    static constexpr std::size_t kIssuerHexMax = 596; // issuer data as hexadecimal text

    // Response data as the reader sent it, laid out as the answer's table
    // (CReaderCommandLayouts).
    struct SReaderInfo {
        char identification[32];
        char version[10];   // 4 + 4 + 2
        char info2[5];      // 4 + 1
        char info3[2];
    };
    struct SSelfCheck {
        char result[2];     // "00" passed
        char detail[20];
    };
    struct SKeyRenewalData {
        char identification[32];
        std::uint8_t block[128];
        char code[2];
    };
    struct SUpdateData {
        char identification[32];
        char version[10];   // 4 + 4 + 2
        char value[4];
        std::uint8_t block[128];
        char tail[10];      // 4 + 4 + 2
    };
    struct SUpdateAnswer {
        char result[2];
        char message[20];
        std::uint8_t block32[32];
        char version[10];   // 4 + 4 + 2
        std::uint8_t block[128];
    };
    struct SApprovalResult {
        std::uint8_t decision;
        std::uint8_t block[20];
    };
    // The 0x54 request's values from the host's answer.
    struct SUpdateAnswerRequest {
        std::string_view tradeId;     // 14: 4 + 4 + 4 + 2
        std::string_view certNo;      // 32
        std::string_view field10;     // 10: 4 + 4 + 2
        std::string_view answerCode;  // 4
        std::string_view hex96;       // 96 hexadecimal characters -> 48 bytes
        std::string_view hex64;       // 64 -> 32 bytes, then 32 zero bytes
        std::string_view hex32;       // 32 -> 16 bytes, then 16 zero bytes
    };

    explicit CReaderCommands(CReaderLink& link) : m_link(link) {}

    EReaderResult ResetReader();                                 // 0xA0 "99", Pattern A, 200 ms pause
    EReaderResult AcceptCard();                                  // 0x22, Pattern A, 200 ms pause
    EReaderResult EjectCard();                                   // 0x24, Pattern A
    EReaderResult QueryCardState();                              // 0x26, send only
    EReaderResult ReceiveCardState(char state[2]);               // 0x19
    EReaderResult RequestReaderInfo();                           // 0x58 with the local date and time
    EReaderResult RequestReaderInfo(std::string_view dateTime14);
    EReaderResult ReceiveReaderInfo(SReaderInfo& info);          // 0x59
    EReaderResult RequestSelfCheck();                            // 0x50
    EReaderResult ReceiveSelfCheck(SSelfCheck& check);           // 0x51
    EReaderResult RequestKeyRenewalData();                       // 0x30
    EReaderResult ReceiveKeyRenewalData(SKeyRenewalData& data);  // 0x41, 10 s
    // 0x40: transaction identification (14) and 48 bytes from 96 hexadecimal characters.
    EReaderResult SendKeyRenewalAnswer(std::string_view tradeId14, std::string_view keyHex96);
    EReaderResult RequestUpdateData(std::string_view value4);    // 0x52
    EReaderResult ReceiveUpdateData(SUpdateData& data);          // 0x53
    EReaderResult SendUpdateAnswer(const SUpdateAnswerRequest& request); // 0x54, 767 bytes
    EReaderResult ReceiveUpdateAnswer(SUpdateAnswer& answer);    // 0x55
    // 0x20: transaction identification (14), issuer data as hexadecimal text (at most 596
    // characters are used), the 2-character approved indicator.
    EReaderResult SendApprovalAnswer(std::string_view tradeId14, std::string_view issuerHex,
                                     std::string_view indicator2);
    EReaderResult ReceiveApprovalResult(SApprovalResult& result); // 0x21, 5 s

    // Two upper-case digits per byte; `out` takes 2 * size characters (no terminator).
    static void HexEncode(const std::uint8_t* bytes, std::size_t size, char* out);
    // Pairs of characters to bytes, first character in the high half; characters other
    // than 0-9, A-F, a-f count as 0. Decodes at most outSize bytes; returns the count.
    static std::size_t HexDecode(std::string_view text, std::uint8_t* out, std::size_t outSize);

private:
    // Answer frames whose data held key material are wiped from the frame buffer.
    enum class EAfter { Keep, Wipe };
    // Receives answer `code` and copies its data into `area`, which holds the data as
    // `layout` lays it out; Bad when the answer is shorter than the table.
    EReaderResult ReceiveAnswer(std::uint8_t code, int waitMs, const CWireLayout& layout, EAfter after, void* area);
    // Sends a request laid out on `layout` and completed by `fill`.
    EReaderResult SendRequest(const CWireLayout& layout, const std::function<void(const CReaderFieldWriter&)>& fill);

    CReaderLink& m_link;
};
