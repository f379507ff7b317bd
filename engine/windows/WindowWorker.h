#pragma once
#include "engine/reader/ReaderResult.h"

#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

// The one worker thread of a shown customer window. While the window is up it alone
// receives on the window's reader link; the window's thread only asks it to stop and
// waits for it to end before it goes on. Its name ("rz-" and the window) shows in ps
// and in a debugger.
class CWindowWorker {
public:
    // Whether a reader failure ends the wait (the window then stays up until the customer
    // or its time limit ends it) or is tried again.
    enum class EFailures { End, Retry };
    using FReceive = std::function<EReaderResult()>;

    CWindowWorker() = default;
    ~CWindowWorker() { Stop(); }
    CWindowWorker(const CWindowWorker&) = delete;
    CWindowWorker& operator=(const CWindowWorker&) = delete;

    // Runs `body` on a new thread named `name` (at most 15 characters); a thread still
    // running from before is stopped first.
    void Start(const char* name, std::function<void(std::stop_token)> body);
    // Asks the body to stop and waits for it to end, without a limit: the body sees the
    // request after its current reader receive, whose own wait is bounded.
    void Stop();

    // Calls `receive` (one bounded reader poll) until it returns Ok (true),
    // or a stop is requested after a try, or a failure ends the wait (false). A try never
    // starts sooner than `interval` after the previous one started, so a dead line that
    // fails at once costs no more than a healthy one that stays silent.
    static bool PollForAnswer(std::stop_token stop, const FReceive& receive, std::chrono::milliseconds interval,
                              EFailures failures);

    // Waits `duration` unless a stop is requested first; false when it was.
    static bool Rest(std::stop_token stop, std::chrono::steady_clock::duration duration);

private:
    std::jthread m_thread;
};
