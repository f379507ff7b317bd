#pragma once
#include <array>
#include <cstddef>
#include <string>

// The host layer hands its progress texts (and the received response) to a trace sink.
// The engine's own sink is an empty operation: nothing reaches a file or a screen.
// Tests derive from it to record what the link and the transactions reported.
class CHostTrace {
public:
    virtual ~CHostTrace() = default;
    virtual void Text(const std::string& /*cp949*/) {}
    virtual void Block(const char* /*data*/, std::size_t /*size*/) {}
};

// The twelve texts one exchange reports, in slot order. The first five name the
// transaction; the last seven are the same for every transaction. All CP949.
struct SHostTraceTexts {
    enum Slot : std::size_t {
        kRequestSent,         // 1
        kRequestNotSent,      // 2
        kResponseTaken,       // 3
        kResponseRejected,    // 4
        kResponseTimeout,     // 5
        kAckSent,             // 6
        kAckNotSent,          // 7
        kEndMarkReceived,     // 8
        kEndMarkWrong,        // 9
        kEndMarkTimeout,      // 10
        kPeerClosed,          // 11
        kSocketError,         // 12
        kSlotCount
    };

    std::array<std::string, kSlotCount> texts;

    const std::string& operator[](Slot slot) const { return texts[slot]; }

    // A set from the transaction's own five texts (UTF-8 in the sources, converted
    // once here) and the seven common ones.
    static SHostTraceTexts ForTransaction(const char* sentUtf8, const char* notSentUtf8, const char* takenUtf8,
                                          const char* rejectedUtf8, const char* timeoutUtf8);
};
