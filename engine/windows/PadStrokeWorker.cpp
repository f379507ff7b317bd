/*
 * Runs the stroke worker's loop on one jthread. Start stops any earlier thread and then launches
 * Run, which may pause first. Run then either idles until a stop is requested, or polls reader
 * events through one CReaderTransactionCommands and passes each event to the handler. Pause and
 * the idle wait use a condition variable whose predicate is always false, so they end only on a
 * timeout or a stop request.
 */
#include "engine/windows/PadStrokeWorker.h"

#include "engine/windows/ReaderOutcome.h"

void CPadStrokeWorker::Start(CReaderLink& link, SOptions options, FHandler handler)
{
    // Stopping first ensures at most one thread ever reads the link.
    Stop();
    m_thread = std::jthread([this, &link, options, handler = std::move(handler)](std::stop_token stop) {
        Run(std::move(stop), link, options, handler);
    });
}

void CPadStrokeWorker::Stop()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
    m_thread = std::jthread();
}

bool CPadStrokeWorker::Pause(std::stop_token& stop, std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // wait_for returns the predicate's value, which is always false here, so Pause returns true
    // only when the whole duration passed without a stop request.
    return !m_wake.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}

void CPadStrokeWorker::Run(std::stop_token stop, CReaderLink& link, SOptions options, FHandler handler)
{
    if (options.firstWait.count() > 0 && !Pause(stop, options.firstWait))
        return;
    if (!options.readsEvents) {
        std::unique_lock lock(m_mutex);
        // Blocks until Stop requests the stop, since the predicate never becomes true.
        m_wake.wait(lock, stop, [] { return false; });
        return;
    }
    CReaderTransactionCommands commands(link);
    while (!stop.stop_requested()) {
        SEvent event;
        const auto began = std::chrono::steady_clock::now();
        if (!CReaderOutcome::IsOk(commands.PollReaderEvent(event))) {
            // Only a failure that came back in under 50 ms (half of kFailurePause) waits 100 ms
            // before the next read. A failure that took longer is read again at once.
            if (std::chrono::steady_clock::now() - began < kFailurePause / 2 && !Pause(stop, kFailurePause))
                return;
            continue;
        }
        // The handler runs on this worker thread; returning false ends the loop without a stop
        // request.
        if (!handler(event))
            return;
    }
}
