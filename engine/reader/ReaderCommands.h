#pragma once
#include "engine/reader/ReaderLink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The reader's maintenance commands over a CReaderLink: reset, card accept, card state,
// card eject, reader information, self-check, key renewal, firmware-update authorisation
// and the completion of an approved IC transaction. Each request is built from one field
// table; each response is read at fixed data offsets, and a response shorter than its
// layout is refused (8) rather than read from stale buffer bytes. Every copy is bounded by
// the fixed-size output fields below. Results are the link's values (0, 2, 4, 5, 7, 8).
class CReaderCommands {
public:
    static constexpr int kAckWaitMs = 10000;      // ACK of reset, accept, eject
    static constexpr int kCommandPauseMs = 200;   // after sending reset and accept
    static constexpr int kReplyWaitMs = 20000;    // card state, information, self-check, update
    static constexpr int kKeyDataWaitMs = 10000;
    static constexpr int kApprovalWaitMs = 5000;
    static constexpr std::size_t kIssuerHexMax = 596; // issuer data as hexadecimal text

    // One field of a request or response: position and width in bytes.
    struct SField {
        std::size_t offset;
        std::size_t width;
        constexpr std::size_t End() const { return offset + width; }
    };

    // Response layouts (data offsets).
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

    int ResetReader();                                 // 0xA0 "99", Pattern A, 200 ms pause
    int AcceptCard();                                  // 0x22, Pattern A, 200 ms pause
    int EjectCard();                                   // 0x24, Pattern A
    int QueryCardState();                              // 0x26, send only
    int ReceiveCardState(char state[2]);               // 0x19
    int RequestReaderInfo();                           // 0x58 with the local date and time
    int RequestReaderInfo(std::string_view dateTime14);
    int ReceiveReaderInfo(SReaderInfo& info);          // 0x59
    int RequestSelfCheck();                            // 0x50
    int ReceiveSelfCheck(SSelfCheck& check);           // 0x51
    int RequestKeyRenewalData();                       // 0x30
    int ReceiveKeyRenewalData(SKeyRenewalData& data);  // 0x41, 10 s
    // 0x40: transaction identification (14) and 48 bytes from 96 hexadecimal characters.
    int SendKeyRenewalAnswer(std::string_view tradeId14, std::string_view keyHex96);
    int RequestUpdateData(std::string_view value4);    // 0x52
    int ReceiveUpdateData(SUpdateData& data);          // 0x53
    int SendUpdateAnswer(const SUpdateAnswerRequest& request); // 0x54, 767 bytes
    int ReceiveUpdateAnswer(SUpdateAnswer& answer);    // 0x55
    // 0x20: transaction identification (14), issuer data as hexadecimal text (at most 596
    // characters are used), the 2-character approved indicator.
    int SendApprovalAnswer(std::string_view tradeId14, std::string_view issuerHex, std::string_view indicator2);
    int ReceiveApprovalResult(SApprovalResult& result); // 0x21, 5 s

    // The PC's local date and time, "%Y%m%d%H%M%S" (14 digits).
    static std::string LocalDateTime();
    // Two upper-case digits per byte; `out` takes 2 * size characters (no terminator).
    static void HexEncode(const std::uint8_t* bytes, std::size_t size, char* out);
    // Pairs of characters to bytes, first character in the high half; characters other
    // than 0-9, A-F, a-f count as 0. Decodes at most outSize bytes; returns the count.
    static std::size_t HexDecode(std::string_view text, std::uint8_t* out, std::size_t outSize);

    // Writes `value` into field `field` of `buffer` after filling the field with `fill`;
    // at most the field's width is copied.
    static void PutText(std::uint8_t* buffer, SField field, std::string_view value, std::uint8_t fill);
    static void PutHex(std::uint8_t* buffer, SField field, std::string_view hex, std::uint8_t fill);

private:
    // Copies response field `field` (data offsets) of the link's last frame into `out`.
    void Take(SField field, void* out) const;
    // The received response covers `layoutEnd` data bytes.
    bool Covers(std::size_t layoutEnd) const { return m_link.DataLength() >= layoutEnd; }

    CReaderLink& m_link;
};
