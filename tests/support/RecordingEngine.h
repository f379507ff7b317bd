/*
 * Stands in for the engine behind the agent's call table. Table fills a CEngineCalls with static
 * functions, and each function appends its name and arguments to calls, then returns result. All
 * state is static, so tests call Reset between cases. Every call runs the inside hook after it is
 * recorded. Text arguments are read only up to the engine's field width.
 */
#pragma once
// A recording fake behind the agent's engine call table: every call keeps its name and
// its arguments as the engine would read them (text fields up to their width).
#include "agent/EngineCalls.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

struct CRecordingEngine {
    struct Call {
        std::string name;
        std::vector<std::string> args;
    };
    // Appended in call order by each recording function; emptied only by Reset.
    static inline std::vector<Call> calls;
    // Returned by every call; 0 means success and is the only value that lets the calls write
    // their output buffers.
    static inline int result = 0;
    // Writes the engine's record into the output buffer when a call succeeds.
    static inline std::function<void(char*)> fill;
    // On success, up to three of its bytes are copied into RequestCardState's buffer.
    static inline std::string cardState = "01";
    // What RequestInfo writes into its four buffers when it succeeds.
    static inline std::vector<std::string> info = {"READER-NAME", "V1.00", "INFO2", "I3"};
    // Runs inside every call once it is recorded, as the engine's windows would (a nested
    // event loop, say).
    static inline std::function<void()> inside;

    // Puts every static back to its declared value, so one test's settings do not carry into the
    // next.
    static void Reset()
    {
        calls.clear();
        result = 0;
        fill = nullptr;
        cardState = "01";
        info = {"READER-NAME", "V1.00", "INFO2", "I3"};
        inside = nullptr;
    }

    // Stops at the first NUL or at width, whichever comes first, so an unterminated fixed-width
    // field still gives a string: "ABCDE" with width 3 gives "ABC". Null is recorded as "<null>"
    // so it differs from an empty field.
    static std::string Field(const char* p, std::size_t width)
    {
        if (p == nullptr)
            return "<null>";
        return std::string(p, strnlen(p, width));
    }
    static std::string Int(int v) { return std::to_string(v); }
    static void Inside()
    {
        if (inside)
            inside();
    }
    // The hook runs before fill, so it sees the call recorded but the output buffer untouched.
    // fill runs only when result is 0, a fill is set and out is non-null.
    static int Finish(char* out)
    {
        Inside();
        if (result == 0 && fill && out != nullptr)
            fill(out);
        return result;
    }

    static int32_t AuthIC(char* out, int32_t reader, int32_t pad, const char* ip, int32_t port, const char* a6,
                          const char* a7, const char* a8, const char* a9, const char* a10, const char* a11,
                          const char* a12, const char* a13, const char* a14, const char* a15, const char* a16,
                          const char* a17, const char* a18, const char* a19, const char* a20, const char* a21,
                          const char* a22, const char* a23, const char* a24, const void* /*a25*/, int32_t a26,
                          int32_t a27)
    {
        // The output buffer is recorded as the word "out" and the untyped a25 as "-", since
        // neither is read as text.
        calls.push_back({"AuthICRequest",
                         {"out", Int(reader), Int(pad), Field(ip, 1025), Int(port), Field(a6, 2), Field(a7, 1),
                          Field(a8, 10), Field(a9, 20), Field(a10, 1), Field(a11, 2), Field(a12, 12), Field(a13, 9),
                          Field(a14, 9), Field(a15, 9), Field(a16, 12), Field(a17, 8), Field(a18, 1), Field(a19, 13),
                          Field(a20, 1), Field(a21, 1), Field(a22, 1), Field(a23, 1), Field(a24, 256), "-",
                          Int(a26), Int(a27)}});
        return Finish(out);
    }
    static int32_t CashIC(char* out, int32_t reader, int32_t pad, const char* ip, int32_t port, const char* a6,
                          const char* a7, const char* a8, const char* a9, const char* a10, const char* a11,
                          const char* a12, const char* a13, const char* a14, const char* a15, const char* a16,
                          const char* a17)
    {
        calls.push_back({"CashICRequest",
                         {"out", Int(reader), Int(pad), Field(ip, 1025), Int(port), Field(a6, 2), Field(a7, 1),
                          Field(a8, 10), Field(a9, 20), Field(a10, 1), Field(a11, 1), Field(a12, 12), Field(a13, 9),
                          Field(a14, 9), Field(a15, 9), Field(a16, 8), Field(a17, 13)}});
        return Finish(out);
    }
    static int32_t Bill(char* out, const char* ip, int32_t port, const char* termId, const char* mch, const char* b1,
                        const char* b2, const char* b3, const char* b4, const char* b5, const char* b6, const char* b7)
    {
        calls.push_back({"BillRequest",
                         {"out", Field(ip, 1025), Int(port), Field(termId, 10), Field(mch, 20), Field(b1, 1),
                          Field(b2, 8), Field(b3, 6), Field(b4, 2), Field(b5, 8), Field(b6, 6), Field(b7, 14)}});
        return Finish(out);
    }
    static int32_t DownLoad(char* out, const char* ip, int32_t port, const char* termId, const char* mch,
                            const char* d1, const char* d2, const char* d3)
    {
        calls.push_back({"DownLoadRequest",
                         {"out", Field(ip, 1025), Int(port), Field(termId, 10), Field(mch, 20), Field(d1, 5),
                          Field(d2, 20), Field(d3, 10)}});
        return Finish(out);
    }
    static int32_t Accept(int32_t reader)
    {
        calls.push_back({"CardAccept", {Int(reader)}});
        Inside();
        return result;
    }
    static int32_t Eject(int32_t reader)
    {
        calls.push_back({"CardEject", {Int(reader)}});
        Inside();
        return result;
    }
    static int32_t State(int32_t reader, char* state)
    {
        // The state buffer is recorded before it is written, so this argument shows what the
        // caller passed in.
        calls.push_back({"RequestCardState", {Int(reader), Field(state, 3)}});
        Inside();
        // Copies at most three bytes and adds no terminator; a shorter cardState leaves the rest
        // of the buffer as the caller left it.
        if (result == 0)
            std::memcpy(state, cardState.data(), std::min<std::size_t>(cardState.size(), 3));
        return result;
    }

    static int32_t SelfScr(int32_t reader)
    {
        calls.push_back({"RequestSelfScr", {Int(reader)}});
        Inside();
        return result;
    }
    static int32_t Info(int32_t reader, char* name, char* info1, char* info2, char* info3)
    {
        // Only the reader is recorded; the four buffers are outputs.
        calls.push_back({"RequestInfo", {Int(reader)}});
        Inside();
        char* const out[] = {name, info1, info2, info3};
        // Copy limits per buffer: "READER-NAME" (11 bytes) fits the 33-byte name, while a 5-byte
        // info3 would be cut to 3.
        const std::size_t widths[] = {33, 11, 6, 3};
        // Adds no terminators and fills only as many buffers as info has entries, four at most.
        if (result == 0)
            for (std::size_t i = 0; i < 4 && i < info.size(); ++i)
                std::memcpy(out[i], info[i].data(), std::min(info[i].size(), widths[i]));
        return result;
    }
    static int32_t Verify(char* out, int32_t reader, const char* ip, int32_t port, const char* termId, const char* mch)
    {
        calls.push_back({"VerifyRequest", {"out", Int(reader), Field(ip, 1025), Int(port), Field(termId, 10), Field(mch, 20)}});
        return Finish(out);
    }
    static int32_t ScrView(const char* day)
    {
        calls.push_back({"ScrViewRequest", {Field(day, 8)}});
        Inside();
        return result;
    }
    static int32_t Firmware(char* out, const char* version, int32_t reader, const char* ip, int32_t port,
                            const char* termId, const char* mch)
    {
        calls.push_back({"Firmware", {"out", Field(version, 4), Int(reader), Field(ip, 1025), Int(port),
                                      Field(termId, 10), Field(mch, 20)}});
        return Finish(out);
    }

    // Every entry points at a static function, so the table needs no instance and stays valid for
    // the program's lifetime.
    static CEngineCalls Table()
    {
        CEngineCalls t;
        t.authICRequest = &AuthIC;
        t.cashICRequest = &CashIC;
        t.billRequest = &Bill;
        t.downLoadRequest = &DownLoad;
        t.cardAccept = &Accept;
        t.cardEject = &Eject;
        t.requestCardState = &State;
        t.requestSelfScr = &SelfScr;
        t.requestInfo = &Info;
        t.verifyRequest = &Verify;
        t.scrViewRequest = &ScrView;
        t.firmware = &Firmware;
        return t;
    }
};
