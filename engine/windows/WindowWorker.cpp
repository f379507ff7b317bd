/*
 * Runs one body at a time on a named jthread and stops it cooperatively through its stop_token.
 * Rest and PollForAnswer are meant for use inside that body.
 */
#include "engine/windows/WindowWorker.h"

#include <condition_variable>
#include <mutex>
#include <pthread.h>

void CWindowWorker::Start(const char* name, std::function<void(std::stop_token)> body)
{
    // A previous body is stopped and joined first, so at most one thread runs.
    Stop();
    m_thread = std::jthread(std::move(body));
    // Named from here, so the name is there before Start returns.
    ::pthread_setname_np(m_thread.native_handle(), name);
}

void CWindowWorker::Stop()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

bool CWindowWorker::Rest(std::stop_token stop, std::chrono::steady_clock::duration duration)
{
    // A duration of zero or less means the previous try already used up the interval, so there is
    // no wait.
    if (duration <= std::chrono::steady_clock::duration::zero())
        return !stop.stop_requested();
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is always false, so the wait ends only at the timeout or on a stop request.
    wake.wait_for(lock, stop, duration, [] { return false; });  // woken early only by a stop request
    return !stop.stop_requested();
}

bool CWindowWorker::PollForAnswer(std::stop_token stop, const FReceive& receive, std::chrono::milliseconds interval,
                                  EFailures failures)
{
    for (;;) {
        // Taken before the receive so the interval runs from start to start: with 500 ms and a 200
        // ms receive, the rest lasts 300 ms.
        const auto started = std::chrono::steady_clock::now();
        const EReaderResult result = receive();
        if (result == EReaderResult::Ok)
            return true;
        // Under Retry, failures are treated like silence.
        if (result != EReaderResult::Silence && failures == EFailures::End)
            return false;
        if (stop.stop_requested())
            return false;
        if (!Rest(stop, started + interval - std::chrono::steady_clock::now()))
            return false;
    }
}
