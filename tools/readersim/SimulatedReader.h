#pragma once
#include "tools/readersim/ReaderSimScenario.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// The reader and pad as the engine sees them: for each frame the engine sends, what goes
// back on the line and when. It keeps no clock and does no I/O (CReaderSimulator does),
// so it can be driven directly in a test.
class CSimulatedReader {
public:
    using Bytes = CReaderSimScenario::Bytes;

    struct SStep {
        enum class EKind { Send, Pause, WaitAnswer };
        EKind kind = EKind::Send;
        Bytes bytes;        // Send: what goes on the line
        Bytes good;         // Send: the well-formed frame a NAK asks for again (empty: none)
        int ms = 0;         // Pause: duration; WaitAnswer: longest wait for the engine's 0x17
        std::string note;   // Send: what is printed
    };

    struct SReaction {
        bool cancelPending = false;  // a new command: whatever was still to come is dropped
        bool resendLast = false;     // the engine asked for the last frame again (NAK)
        bool answerArrived = false;  // the engine's 0x17 answer to a 0x16 prompt
        std::vector<SStep> steps;    // sent in order; the first ones go out at once
        std::string note;            // what the frame was, for the log
    };

    explicit CSimulatedReader(CReaderSimScenario scenario);

    // A well-formed frame (code, data) or a status frame from the engine.
    SReaction OnFrame(std::uint8_t code, std::span<const std::uint8_t> data);
    // A frame with a wrong check byte, length or end mark: the reader asks again with NAK.
    SReaction OnMalformed();

    // Frame builders shared with the log and tests.
    static Bytes Frame(std::uint8_t code, std::span<const std::uint8_t> data = {});
    static Bytes Corrupted(const Bytes& frame);
    static std::string CodeName(std::uint8_t code);

    int FirmwareBlocks() const { return m_firmwareBlocks; }

private:
    SReaction Answer(std::uint8_t code, std::span<const std::uint8_t> data);
    void ApplyFault(std::uint8_t code, SReaction& reaction, const Bytes& immediate, bool hasImmediate);
    static void AddSend(std::vector<SStep>& steps, const Bytes& frame, const std::string& note);
    static void AddDeferred(std::vector<SStep>& steps, const CReaderSimScenario::SDeferred& deferred,
                            const Bytes& answer, const std::string& note);
    static void AddStrokes(std::vector<SStep>& steps, const std::vector<CReaderSimScenario::SStroke>& strokes, int pointDelayMs);

    SReaction StartCardRead(std::span<const std::uint8_t> data);
    SReaction ContinueCardRead(const std::string& what);
    Bytes CardFrame(const CReaderSimScenario::SCardRead& card, const std::string& result) const;
    SReaction FirmwareBlock(std::span<const std::uint8_t> data);
    SReaction AccountChoice(std::span<const std::uint8_t> data);

    template <typename T>
    static const T& Next(const std::vector<T>& list, std::size_t& index);

    CReaderSimScenario m_scenario;
    std::map<std::uint8_t, int> m_seen;   // occurrences of each command code
    std::size_t m_cardIndex = 0, m_pinIndex = 0, m_numberIndex = 0, m_cardPinIndex = 0;
    std::size_t m_accountIndex = 0, m_signIndex = 0, m_selfCheckIndex = 0, m_cardStateIndex = 0;

    // The card read in progress (from 0x10 to the next reset or card read).
    bool m_cardActive = false;
    // The card of the last 0x10. The pad windows reset the reader between a cash IC
    // card's answers, so a continuation goes on with this card, not a new one.
    CReaderSimScenario::SCardRead m_card;
    bool m_cardRead = false;
    bool m_readAndSign = false;          // entry mode "1" or "3": strokes come first, 0xA2 resends
    Bytes m_cardFinal;                   // the final card frame of the read
    std::size_t m_statusIndex = 0;       // cash IC: next of m_card.statuses

    CReaderSimScenario::SSignature m_signature;  // from the last 0xA1
    int m_firmwareBlocks = 0;
};
