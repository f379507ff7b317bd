#pragma once
#include "agent/EngineCalls.h"

#include <cstddef>
#include <string_view>

class CMessagePresenter;
struct CRequestSettings;

// Turns one POS request into one engine call and its reply. Keeps no state between
// requests; the engine output buffer and the reply work area are wiped after every reply.
class CRequestDispatcher {
public:
    static constexpr std::size_t kReplyAreaSize = 4096;
    static constexpr std::size_t kEngineOutputSize = 1025;

    CRequestDispatcher(const CEngineCalls& calls, CMessagePresenter& presenter);

    // `request` is the zeroed receive buffer holding `received` bytes (fields beyond them
    // read as empty); `reply` is the zeroed 4096-byte reply area, sent up to its first
    // zero byte. Returns the engine's result (0 when no engine call was made).
    int Dispatch(const char* request, std::size_t received, char* reply);

    // For tests: the engine output buffer and the reply work area, wiped after every reply.
    const char* EngineOutput() const { return m_output; }
    const char* WorkArea() const { return m_work; }

private:
    int DispatchCard(char code2, const CRequestSettings& settings, char* reply);
    // One engine call each, with the fields of `request`; the engine writes its record
    // into the output buffer.
    int CallAuthIC(std::string_view request, const CRequestSettings& settings);
    int CallCashIC(std::string_view request, const CRequestSettings& settings);
    int CallBill(std::string_view request, const CRequestSettings& settings);
    int CallDownLoad(std::string_view request, const CRequestSettings& settings);

    const CEngineCalls& m_calls;
    CMessagePresenter& m_presenter;
    char m_output[kEngineOutputSize] = {};
    char m_work[kEngineOutputSize] = {};
};
