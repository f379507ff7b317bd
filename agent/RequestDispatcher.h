#pragma once
#include "agent/EngineCalls.h"

#include <cstddef>

class CMessagePresenter;

// Turns one POS request into one engine call and its reply. Keeps no state between
// requests; the engine output buffer and the reply work area are wiped after approvals.
class CRequestDispatcher {
public:
    static constexpr std::size_t kReplyAreaSize = 4096;
    static constexpr std::size_t kEngineOutputSize = 1025;

    CRequestDispatcher(const CEngineCalls& calls, CMessagePresenter& presenter);

    // `request` is the zeroed receive buffer holding `received` bytes (fields beyond them
    // read as empty); `reply` is the zeroed 4096-byte reply area, sent up to its first
    // zero byte. Returns the engine's result (0 when no engine call was made).
    int Dispatch(const char* request, std::size_t received, char* reply);

    // For tests: what the engine left in its buffer after the last request.
    const char* EngineOutput() const { return m_output; }
    const char* WorkArea() const { return m_work; }

private:
    int DispatchCard(char code2, char* reply);
    int DispatchApproval(const char* request, std::size_t received, char* reply);
    int DispatchCashIC(const char* request, std::size_t received, char* reply);
    int DispatchCheque(const char* request, std::size_t received, char* reply);
    int DispatchDownload(const char* request, std::size_t received, char* reply);

    const CEngineCalls& m_calls;
    CMessagePresenter& m_presenter;
    char m_output[kEngineOutputSize] = {};
    char m_work[kEngineOutputSize] = {};
};
