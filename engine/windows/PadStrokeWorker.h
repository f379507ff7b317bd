#pragma once
#include "engine/reader/ReaderTransactionCommands.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

// The stroke worker of a pad window: one thread that does all receiving on the reader
// link while the window is up. It reads one pad event at a time with PollReaderEvent and
// hands each to the window's handler (on the worker's thread) until the handler says it
// is done or the window stops it. A failed read is skipped; a line that fails at once
// (hung up, closed) is read again only after a pause, so the worker never spins.
class CPadStrokeWorker {
public:
    using SEvent = CReaderTransactionCommands::SReaderEvent;
    // Returns false to end the worker (the pad read-and-sign window after the card data).
    using FHandler = std::function<bool(const SEvent&)>;

    struct SOptions {
        std::chrono::milliseconds firstWait{0}; // before the first read
        bool readsEvents = true;                // false: waits for the stop and reads nothing
    };

    // The pause after a read that failed sooner than its own wait.
    static constexpr std::chrono::milliseconds kFailurePause{100};

    CPadStrokeWorker() = default;
    ~CPadStrokeWorker() { Stop(); }
    CPadStrokeWorker(const CPadStrokeWorker&) = delete;
    CPadStrokeWorker& operator=(const CPadStrokeWorker&) = delete;

    // `link` must stay open and untouched by others until Stop() has returned.
    void Start(CReaderLink& link, SOptions options, FHandler handler);
    // Asks the worker to stop and waits for it to end (at most one read's wait).
    void Stop();

private:
    void Run(std::stop_token stop, CReaderLink& link, SOptions options, FHandler handler);
    // Sleeps up to `duration`; false when asked to stop meanwhile.
    bool Pause(std::stop_token& stop, std::chrono::milliseconds duration);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread; // last: stopped and joined before the members it uses go
};
