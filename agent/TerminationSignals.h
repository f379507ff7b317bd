#pragma once
#include "platform/UniqueFd.h"

#include <functional>
#include <memory>

class QSocketNotifier;

// The end of the user's session (SIGTERM, SIGHUP) or an interrupt (SIGINT) ends the agent
// the way "종료" does, on its own thread: the signal handler only writes one byte to a
// pipe that the event loop watches. One object per process; the handlers are put back
// when it goes.
class CTerminationSignals {
public:
    explicit CTerminationSignals(std::function<void()> onSignal);
    ~CTerminationSignals();
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

private:
    static void Handler(int signal);
    void OnReadable();

    std::function<void()> m_onSignal;
    CUniqueFd m_read;
    CUniqueFd m_write;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
