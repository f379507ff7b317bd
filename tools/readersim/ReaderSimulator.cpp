/*
 * Runs the reader's line loop. Run() polls the line and the wake eventfd; bytes go through OnBytes
 * to the frame parser, and each completed frame goes to OnFrame. OnFrame records the frame, asks
 * CSimulatedReader for a reaction, and puts its steps at the head of the plan queue. Run() then
 * plays the queue: sends go out at once, while pauses and prompt waits hold it until their
 * deadlines. Received frames are shared with other threads under m_mutex, and Stop() only bumps
 * the eventfd that Run() polls.
 */
#include "tools/readersim/ReaderSimulator.h"

#include "platform/HexText.h"

#include "engine/reader/ReaderFrame.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    return CHexText::Encode(bytes.data(), bytes.size());
}

std::string CodeText(std::uint8_t code)
{
    return CHexText::Encode(&code, 1);
}

// The code of a frame about to be sent (the marker of a status frame), "--" for other bytes.
std::string FrameCode(const std::vector<std::uint8_t>& bytes)
{
    // Raw extra bytes and anything shorter than six bytes or not starting with STX show as "--". A
    // status frame carries its marker in byte 1 instead of a command code.
    if (bytes.size() < 6 || bytes[0] != CReaderFrame::Stx)
        return "--";
    return CodeText(CReaderFrame::IsStatusMarker(bytes[1]) ? bytes[1] : bytes[CReaderFrame::CodeOffset]);
}

}  // namespace

// Pending steps in play order; started and deadline are set only when an item reaches the head in
// Run(), so a pause counts from when it becomes due, not from when it was queued.
struct CReaderSimulator::SPlan {
    struct SItem {
        CSimulatedReader::SStep step;
        bool started = false;
        Clock::time_point deadline;
    };
    std::deque<SItem> items;
    CReaderFrame parser;
    // The parser is handed m_rx's data pointer and size, so m_rx must be sized before this and
    // keep that size afterwards.
    explicit SPlan(std::vector<std::uint8_t>& rx) : parser(rx.data(), rx.size()) { parser.Begin(); }
};

// m_rx is sized for the largest frame (payload plus framing); the eventfd is non-blocking so
// repeated Stop() calls never block.
CReaderSimulator::CReaderSimulator(int lineFd, CReaderSimScenario scenario)
    : m_fd(lineFd), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_reader(std::move(scenario)),
      m_rx(CReaderFrame::MaxPayload + CReaderFrame::Overhead)
{
    // Built in the body, after m_rx has its final size, because the parser takes m_rx's data
    // pointer.
    m_plan = std::make_unique<SPlan>(m_rx);
}

CReaderSimulator::~CReaderSimulator() = default;

bool CReaderSimulator::SetRecordFile(const std::string& path, std::string& error)
{
    // Truncates: each call starts the record file afresh.
    m_record.open(path, std::ios::out | std::ios::trunc);
    if (!m_record) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

void CReaderSimulator::Stop()
{
    // A single write() to the eventfd, so this can run from a signal handler; any nonzero count
    // makes Run()'s poll report POLLIN on the wake descriptor.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake.Get(), &one, sizeof(one));
}

std::vector<CReaderSimulator::Bytes> CReaderSimulator::Received() const
{
    // Returns a copy taken under the lock, a snapshot the caller can keep while Run() goes on
    // appending.
    std::lock_guard lock(m_mutex);
    return m_received;
}

void CReaderSimulator::Print(const std::string& line)
{
    // endl flushes, so each log line appears as soon as it is made.
    if (m_log != nullptr)
        *m_log << line << std::endl;
}

void CReaderSimulator::Write(const Bytes& bytes)
{
    // Loops over partial writes. EINTR retries, and EAGAIN waits up to one second for room. A zero
    // return, any other error or an expired wait drops the rest: 40 of 100 bytes written, then a
    // timeout, logs "60 bytes dropped".
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // Nobody reads the line: wait a bounded while for room, then drop the rest.
            pollfd pfd{m_fd, POLLOUT, 0};
            if (::poll(&pfd, 1, 1000) > 0)
                continue;
        }
        Print("!! line full or closed: " + std::to_string(bytes.size() - done) + " bytes dropped");
        return;
    }
}

void CReaderSimulator::OnFrame(const Bytes& frame, bool malformed, std::size_t dataLength)
{
    {
        std::lock_guard lock(m_mutex);
        // Every frame is kept, malformed ones included, before any reaction is worked out.
        m_received.push_back(frame);
    }
    if (m_record.is_open())
        m_record << Hex(frame) << std::endl;

    CSimulatedReader::SReaction reaction;
    if (malformed) {
        reaction = m_reader.OnMalformed();
    } else if (CReaderFrame::IsStatusMarker(frame[1])) {
        reaction.note = "status frame";
    } else {
        const std::uint8_t code = frame[CReaderFrame::CodeOffset];
        // The span starts after the code byte and is dataLength long, as the parser measured it.
        reaction = m_reader.OnFrame(code, std::span<const std::uint8_t>(frame.data() + CReaderFrame::DataOffset, dataLength));
        reaction.note = CodeText(code) + " " + reaction.note;
    }
    Print("rx " + reaction.note);

    auto& items = m_plan->items;
    // A prompt answer ends the wait only when a WaitAnswer is at the head; if a send or pause
    // still leads, the queue is left as it is.
    if (reaction.answerArrived && !items.empty() && items.front().step.kind == CSimulatedReader::SStep::EKind::WaitAnswer)
        items.pop_front();
    // Cancelling drops everything still queued, older answers included; this runs after the
    // WaitAnswer pop and before the new steps go in.
    if (reaction.cancelPending)
        items.clear();
    std::deque<SPlan::SItem> first;
    // m_lastGood is set in Run() only from steps with good bytes, so a NAK never gets corrupted
    // copies or raw extra bytes again, only the last proper answer.
    if (reaction.resendLast && !m_lastGood.empty()) {
        CSimulatedReader::SStep again;
        again.bytes = again.good = m_lastGood;
        again.note = "last frame again";
        first.emplace_back().step = std::move(again);
    }
    for (auto& step : reaction.steps)
        first.emplace_back().step = std::move(step);
    // The new steps go ahead of whatever survived, so the answer to the latest frame plays first;
    // any older steps follow.
    items.insert(items.begin(), first.begin(), first.end());
}

void CReaderSimulator::OnBytes(const std::uint8_t* bytes, std::size_t n)
{
    CReaderFrame& parser = m_plan->parser;
    for (std::size_t i = 0; i < n; ++i) {
        // Fed byte by byte, so a chunk holding several frames, or the end of one and the start of
        // the next, is split correctly.
        const CReaderFrame::EFeed feed = parser.Feed(bytes[i]);
        if (feed == CReaderFrame::EFeed::NeedMore)
            continue;
        // The frame and its data length are taken before Begin() restarts the parser for the next
        // frame.
        const Bytes frame(m_rx.begin(), m_rx.begin() + static_cast<std::ptrdiff_t>(parser.Stored()));
        const std::size_t dataLength = parser.DataLength();
        parser.Begin();
        OnFrame(frame, feed == CReaderFrame::EFeed::Malformed, dataLength);
    }
}

void CReaderSimulator::Run(int limitMs)
{
    using SStep = CSimulatedReader::SStep;
    // limitMs of zero or less means no time limit.
    const auto end = limitMs > 0 ? Clock::now() + std::chrono::milliseconds(limitMs) : Clock::time_point::max();
    auto& items = m_plan->items;
    for (;;) {
        // Send what is due; find when the next step is.
        auto now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        // Every leading Send goes out at once. The first Pause or WaitAnswer gets its deadline
        // when first reached; if that deadline is still ahead the loop stops, and once it has
        // passed the item is dropped. Example: [Send A, Pause 300, Send B] writes A, polls about
        // 301 ms, then sends B.
        while (!items.empty()) {
            auto& item = items.front();
            if (item.step.kind == SStep::EKind::Send) {
                Write(item.step.bytes);
                if (!item.step.good.empty())
                    m_lastGood = item.step.good;
                if (!item.step.note.empty())
                    Print("tx " + FrameCode(item.step.bytes) + " " + item.step.note);
                items.pop_front();
                continue;
            }
            if (!item.started) {
                item.started = true;
                item.deadline = now + std::chrono::milliseconds(item.step.ms);
            }
            if (now < item.deadline) {
                next = item.deadline;
                break;
            }
            if (item.step.kind == SStep::EKind::WaitAnswer)
                Print("-- no answer to the prompt; going on");
            items.pop_front();
        }
        // Checked after the due steps are sent, so steps due at the limit still go out.
        if (now >= end)
            return;
        next = std::min(next, end);
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        // duration_cast truncates, so 299.6 ms becomes 299; the +1 keeps poll from waking just
        // before the deadline. The wait is capped at 60 s, and -1 (wait with no limit) is used
        // only with nothing scheduled and no limit.
        const int timeout = next == Clock::time_point::max() ? -1 : static_cast<int>(std::clamp<long long>(waitMs + 1, 0, 60000));

        pollfd fds[2] = {{m_wake.Get(), POLLIN, 0}, {m_fd, POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            return;
        // The wake descriptor is tested first, so a stop wins over pending input.
        if (fds[0].revents & POLLIN)
            return;
        if (fds[1].revents & POLLIN) {
            std::uint8_t chunk[4096];
            const ssize_t n = ::read(m_fd, chunk, sizeof(chunk));
            if (n > 0)
                OnBytes(chunk, static_cast<std::size_t>(n));
        } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // No peer on the line for now: wait for the next step or a stop, not on the line.
            pollfd wake{m_wake.Get(), POLLIN, 0};
            ::poll(&wake, 1, timeout < 0 || timeout > 100 ? 100 : timeout);
            // Without this sleep, a line reporting hang-up would make poll return at once on every
            // pass and spin.
            if (wake.revents & POLLIN)
                return;
        }
    }
}
