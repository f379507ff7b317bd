#pragma once
#include "engine/reader/ReaderCommands.h"
#include "engine/reader/ReaderLink.h"

#include <string_view>

class CHostTrade;

// The reader maintenance operations: one reader command per call, each as the same
// sequence: open the port, reset the reader where the operation uses it, send the
// request, receive the reply, keep the reply fields, close the port.
//
// Results: 0; -1 the port did not open; -2 the reset failed (card accept and eject: the
// command failed); -3 the request was not sent; -4 the reply was missing or wrong.
// The port is closed on every path. Reply fields are kept as zero-terminated text until
// the next operation or WipeReplies().
class CReaderOps {
public:
    static constexpr int kBaud = 115200; // the link runs it at 38400

    struct SReaderInfo {
        char name[33];       // identification block
        char info1[11];      // version block
        char info2[6];       // the 5 reply bytes and the byte after them (no terminator)
        char info3[3];
    };
    struct SKeyData {
        char keyId[33];      // reader key identifier, the host's certification number
        char readerCode[3];
        char keyHex[257];    // 128 bytes as upper-case hexadecimal text
    };
    struct SSelfCheck {
        char status[3];      // "00" passed
        char message[21];
    };
    struct SFirmwareInfo {
        char identification[33];
        char version[11];
        char value[5];
        char tail[11];
        char readerDataHex[257];
    };
    struct SFirmwareAuth {
        char status[3];
        char message[21];
        char field32[33];
        char field10[11];
        char readerDataHex[257];
    };
    struct SSecondGeneration {
        char decision[2];    // the card's result byte, terminated
        char cardData[21];
    };

    CReaderOps();
    ~CReaderOps();
    CReaderOps(const CReaderOps&) = delete;
    CReaderOps& operator=(const CReaderOps&) = delete;

    CReaderLink& Link() { return m_link; }

    int ReaderInfo(int port);
    int CardAccept(int port);
    int CardState(int port);
    int CardEject(int port);
    // Key data for key renewal; on success also stores the first 16 characters of the
    // key identifier as "TmlcNo" under Software\ZEZER (a failed write is not an error).
    int KeyData(int port);
    // Key apply: the host's date and time (14) and its 96 hexadecimal characters; no reply.
    int KeyApply(int port, std::string_view hostDateTime14, std::string_view keyHex96);
    int SelfCheck(int port);
    int FirmwareInfo(int port, std::string_view swVersion4);
    int FirmwareAuthorise(int port, const CReaderCommands::SUpdateAnswerRequest& answer);
    // The second generation of an approved chip trade: approval date and time (14), issuer
    // data (596 hexadecimal characters), approved indicator ("00" or "01").
    int SecondGeneration(int port, std::string_view approvalDateTime14, std::string_view issuerHex,
                         std::string_view approved2);

    // Key renewal between reader and host ("F9"): key data from the reader, RenewKey at
    // the host, key apply, then the 97-byte output record. -101/-102 for the host's -1/-2;
    // other host results go on as the result. The reply fields are wiped on every path.
    int VerifyRequest(char* result, int port, CHostTrade& host, const char* hostIp, int hostPort,
                      const char* termId, const char* mchData);

    const SReaderInfo& Info() const { return m_info; }
    const char* CardStateText() const { return m_cardState; } // 2 characters + terminator
    const SKeyData& KeyDataFields() const { return m_keyData; }
    const SSelfCheck& SelfCheckFields() const { return m_selfCheck; }
    const SFirmwareInfo& FirmwareInfoFields() const { return m_firmwareInfo; }
    const SFirmwareAuth& FirmwareAuthFields() const { return m_firmwareAuth; }
    const SSecondGeneration& SecondGenerationFields() const { return m_secondGeneration; }

    // Wipes every kept reply field (three passes).
    void WipeReplies();

private:
    CReaderLink m_link;
    CReaderCommands m_commands{m_link};
    SReaderInfo m_info{};
    char m_cardState[3] = {};
    SKeyData m_keyData{};
    SSelfCheck m_selfCheck{};
    SFirmwareInfo m_firmwareInfo{};
    SFirmwareAuth m_firmwareAuth{};
    SSecondGeneration m_secondGeneration{};
};
