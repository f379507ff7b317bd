#pragma once
#include "engine/flows/ReaderOpsResult.h"
#include "engine/reader/ReaderCommands.h"
#include "engine/reader/ReaderLink.h"

#include <functional>
#include <string_view>

class CHostTrade;

// The reader maintenance operations: one reader command per call, each as one reader
// session: open the port, reset the reader where the operation uses it (or send its
// acknowledged command), send the request, receive the reply, close the port.
//
// Results: Ok; PortNotOpened; ReaderFailed the reset (card accept and eject: the command)
// failed; NotSent the request was not sent; ReplyWrong the reply was missing or wrong.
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

    EReaderOpsResult ReaderInfo(int port);
    EReaderOpsResult CardAccept(int port);
    EReaderOpsResult CardState(int port);
    EReaderOpsResult CardEject(int port);
    // Key data for key renewal; on success also stores the first 16 characters of the
    // key identifier as "TmlcNo" under Software\ZEZER (a failed write is not an error).
    EReaderOpsResult KeyData(int port);
    // Key apply: the host's date and time (14) and its 96 hexadecimal characters; no reply.
    EReaderOpsResult KeyApply(int port, std::string_view hostDateTime14, std::string_view keyHex96);
    EReaderOpsResult SelfCheck(int port);
    EReaderOpsResult FirmwareInfo(int port, std::string_view swVersion4);
    EReaderOpsResult FirmwareAuthorise(int port, const CReaderCommands::SUpdateAnswerRequest& answer);
    // The second generation of an approved chip trade: approval date and time (14), issuer
    // data (596 hexadecimal characters), approved indicator ("00" or "01").
    EReaderOpsResult SecondGeneration(int port, std::string_view approvalDateTime14, std::string_view issuerHex,
                                      std::string_view approved2);

    // Key renewal between reader and host ("F9"): key data from the reader, RenewKey at
    // the host, key apply, then the 97-byte output record (CKeyRenewalRecord). A failed or
    // timed-out host exchange is HostFailed or HostTimedOut, a missing certification number
    // NotSent; the record is written only when the key was applied. The reply fields are
    // wiped on every path.
    EReaderOpsResult VerifyRequest(char* result, int port, CHostTrade& host, const char* hostIp, int hostPort,
                                   const char* termId, const char* mchData);

    const SReaderInfo& Info() const { return m_kept.info; }
    const char* CardStateText() const { return m_kept.cardState; } // 2 characters + terminator
    const SKeyData& KeyDataFields() const { return m_kept.keyData; }
    const SSelfCheck& SelfCheckFields() const { return m_kept.selfCheck; }
    const SFirmwareInfo& FirmwareInfoFields() const { return m_kept.firmwareInfo; }
    const SFirmwareAuth& FirmwareAuthFields() const { return m_kept.firmwareAuth; }
    const SSecondGeneration& SecondGenerationFields() const { return m_kept.secondGeneration; }

    // Wipes every kept reply field (three passes).
    void WipeReplies();

private:
    using FStep = std::function<EReaderResult()>;
    // The steps of one operation's reader session, in order; a step left empty is skipped.
    struct SSession {
        FStep command = nullptr;  // the reset or an acknowledged command: ReaderFailed when it fails
        FStep request = nullptr;  // NotSent when it fails
        FStep reply = nullptr;    // ReplyWrong when it fails
    };
    // Opens the port, runs the steps, closes the port on every path.
    EReaderOpsResult RunSession(int port, const SSession& session);
    FStep Reset();

    struct SKept {
        SReaderInfo info;
        char cardState[3];
        SKeyData keyData;
        SSelfCheck selfCheck;
        SFirmwareInfo firmwareInfo;
        SFirmwareAuth firmwareAuth;
        SSecondGeneration secondGeneration;
    };

    CReaderLink m_link;
    CReaderCommands m_commands{m_link};
    SKept m_kept{};
};
