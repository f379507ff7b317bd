#pragma once
#include <map>
#include <string>

// What the simulated host does on one connection, once the request is in.
enum class EHostSimFault {
    None,                // answer, take "CTACK\r", send "CTEOT\r"
    WrongSendType,       // answer with "S" at byte 6
    CloseBeforeResponse, // close without answering
    CloseMidResponse,    // send the first cutAt bytes of the response, then close
    CloseAfterResponse,  // send the whole response, then close without waiting for the acknowledgement
    ResetAfterResponse,  // send the whole response, then reset the connection (the acknowledgement is refused)
    ShortResponse,       // send the first cutAt bytes, then keep the connection open
    Silent,              // never answer, keep the connection open
    Trickle,             // send the response one byte every trickleMs
    NoEndMark,           // take the acknowledgement, never send the end mark
    EndMarkWithoutCr,    // send "CTEOT" without the carriage return
    WrongEndMark,        // send "CTNAK\r" instead of the end mark
};

struct SHostSimBehaviour {
    std::string answer = "0000";     // AnsCode
    EHostSimFault fault = EHostSimFault::None;
    long cutAt = -1;                 // bytes sent by close-mid-response / short-response; -1: half
    long delayMs = 0;                // before the response
    long endMarkDelayMs = 0;         // between the acknowledgement and the end mark
    long trickleMs = 1000;           // per byte, for trickle
    long holdMs = 30000;             // how long a connection left hanging is kept open at most
    long length = -1;                // response length sent; -1: the message's own
    std::string termId;              // TermID in the response; empty: echo the request's
    std::string message;             // host message text (UTF-8); empty: by answer
    std::string rawHex;              // when set: these bytes are the whole response
    std::map<std::string, std::string> fields; // response fields by name (UTF-8 text)

    static bool ParseFault(const std::string& name, EHostSimFault* fault);
    static const char* FaultName(EHostSimFault fault);
};
