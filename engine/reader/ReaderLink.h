#pragma once
#include "engine/reader/ReaderFrame.h"
#include "engine/reader/ReaderResult.h"
#include "platform/SerialDevice.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

// The engine's only way to the card reader: opens and closes the port, frames each
// command, receives and checks the reader's frames, and runs the exchange patterns
// that every reader command is built on.
//
// One frame buffer (4096 bytes) serves both directions: a command writes its code at
// Buffer()[0] and its data after it; ReceiveFrame stores the whole incoming frame from
// offset 0 (STX at 0, code at 3, data offset k at 4 + k). DiscardInput also reads into
// the buffer, so a request is built only after discarding: the patterns take a builder
// that they call after each discard.
//
// Results are EReaderResult: Ok, NotOpen, AlreadyOpen, Cancelled (ESC), Ended (EOT
// instead of the response), OpenFailed, Silence (nothing arrived within the wait limit),
// Bad (malformed frame / unexpected answer / attempts used up / a line that hung up or
// failed: never Silence, a dead line must not read as "nothing yet").
class CReaderLink {
public:
    static constexpr std::size_t kBufferSize = CReaderFrame::BufferSize;
    static constexpr int kQuietMs = 100;         // Pattern B/C receive and the discard wait
    static constexpr int kAcceptAttempts = 3;    // Pattern A and B
    static constexpr int kNakAttempts = 3;       // Pattern C receptions
    static constexpr int kWriteLimitMs = 5000;   // for a whole frame to leave

    // Builds a request into the frame buffer (capacity kBufferSize) and returns its length
    // (code byte included). Called after each DiscardInput.
    class FBuild {
    public:
        using FPointer = std::size_t (*)(std::uint8_t*);
        template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FBuild>>>
        FBuild(F&& f) // NOLINT: implicit from any callable, which must outlive the call
        {
            if constexpr (std::is_convertible_v<F, FPointer> && !std::is_class_v<std::remove_reference_t<F>>) {
                m_function = f;
                m_call = [](void*, FPointer fn, std::uint8_t* b) { return fn(b); };
            } else {
                m_object = const_cast<void*>(static_cast<const void*>(std::addressof(f)));
                m_call = [](void* o, FPointer, std::uint8_t* b) -> std::size_t {
                    return (*static_cast<std::remove_reference_t<F>*>(o))(b);
                };
            }
        }
        std::size_t operator()(std::uint8_t* buffer) const { return m_call(m_object, m_function, buffer); }

    private:
        void* m_object = nullptr;
        FPointer m_function = nullptr;
        std::size_t (*m_call)(void*, FPointer, std::uint8_t*) = nullptr;
    };

    CReaderLink();
    virtual ~CReaderLink();
    CReaderLink(const CReaderLink&) = delete;
    CReaderLink& operator=(const CReaderLink&) = delete;

    // Port n is "COMn" for 0..9 and "\\.\COMn" from 10 on; here both are the link
    // $PREFIX/dosdevices/comn. Only the low 8 bits of `port` count.
    static std::string DeviceName(int port);
    static std::filesystem::path DevicePath(int port);
    // 9600 and 19200 are honoured; every other request runs at 38400.
    static int ChosenBaud(int requestedBaud);

    // Ok opened; AlreadyOpen in this link; OpenFailed missing, held elsewhere or refusing a
    // setting.
    EReaderResult Open(int port, int requestedBaud);
    EReaderResult Close();
    bool IsOpen() const { return m_port.IsOpen(); }
    const CSerialDevice& Port() const { return m_port; }

    // Sends one frame for `n` bytes of code and data (STX+LEN, payload, ETX+LRC) as one
    // write within kWriteLimitMs. 0 when the whole frame went out; otherwise an errno, and
    // nothing of the frame is left to go out later.
    int SendFrame(const std::uint8_t* data, std::size_t n);
    int SendCode(std::uint8_t code);

    // Reads one frame into `buffer` (capacity bytes, never more). `waitMs` bounds each
    // silence within a frame, not the whole frame; bytes that start no frame (noise before
    // STX) do not count as an answer and end the receive at `waitMs` all the same.
    // Ok well-formed, Silence nothing arrived, Bad malformed or the line hung up or failed,
    // NotOpen the port is not open.
    EReaderResult ReceiveFrame(std::uint8_t* buffer, std::size_t capacity, int waitMs);
    // As ReceiveFrame, passing over status frames; a reader that sends nothing but status
    // frames (or noise) for longer than `waitMs` ends it with Silence.
    EReaderResult ReceiveReply(std::uint8_t* buffer, std::size_t capacity, int waitMs);
    // The same into the link's own frame buffer.
    EReaderResult ReceiveFrame(int waitMs) { return ReceiveFrame(m_buffer, kBufferSize, waitMs); }
    EReaderResult ReceiveReply(int waitMs) { return ReceiveReply(m_buffer, kBufferSize, waitMs); }

    // Waits up to 100 ms for input, then drops whatever is buffered.
    void DiscardInput();

    static std::uint8_t ResponseCode(const std::uint8_t* frame) { return frame[CReaderFrame::CodeOffset]; }
    static std::uint8_t Lrc(const std::uint8_t* bytes, std::uint16_t count) { return CReaderFrame::Lrc(bytes, count); }

    // The frame buffer and what the last successful receive into it left there.
    std::uint8_t* Buffer() { return m_buffer; }
    const std::uint8_t* Buffer() const { return m_buffer; }
    std::uint8_t Code() const { return ResponseCode(m_buffer); }
    const std::uint8_t* Data() const { return m_buffer + CReaderFrame::DataOffset; }
    // Data bytes of the last frame received into the link's buffer (0 for a status frame
    // or after a failed receive). Commands never read a response beyond this.
    std::size_t DataLength() const { return m_dataLength; }
    // Clears the frame buffer to zeros (also wipes a received frame's card or key bytes).
    void ClearBuffer();

    // Kept by the card-data wait and the firmware block transfer.
    EReaderResult LastResult() const { return m_lastResult; }
    void SetLastResult(EReaderResult result) { m_lastResult = result; }
    int RetryCounter() const { return m_retryCounter; }

    // ---- exchange patterns ----
    // A: acknowledged command (3 attempts). ACK Ok, ESC Cancelled, other code Bad at once,
    // NAK or malformed retried, silence Silence at once, attempts used up Bad; NotOpen when
    // the port is closed.
    EReaderResult ExchangeAcknowledged(FBuild build, int waitMs, int pauseMs);
    // B: accepted by silence within 100 ms; ESC Cancelled; anything else (or a failed send)
    // retried, then Bad; NotOpen when the port is closed (a closed port's silence is no
    // consent).
    EReaderResult ExchangeAcceptedBySilence(FBuild build, int attempts = kAcceptAttempts);
    // C: one poll for `expectedCode` within 100 ms, NAK after each malformed frame (3
    // receptions). Ok with the frame in the buffer, Silence nothing yet, Ended EOT, Bad
    // otherwise.
    EReaderResult ReceiveExpectedWithNak(std::uint8_t expectedCode);
    // D: one receive of `expectedCode` within `waitMs`. Ok, Ended EOT, Bad otherwise;
    // NotOpen closed.
    EReaderResult ReceiveExpected(std::uint8_t expectedCode, int waitMs);
    // E: discard, build, send: Ok sent, Bad the send failed, NotOpen the port is closed.
    EReaderResult SendOnly(FBuild build);

    // A pause between sending and receiving; a plain sleep, the port is idle meanwhile.
    void Pause(int ms) const;

    // Tests shorten the long reader waits: every wait, pause and write limit longer than
    // the cap is cut to it (0 = no cap, the default). The 100 ms quiet waits are never cut.
    void SetWaitCap(int ms) { m_waitCap = ms; }
    // Tests on a loaded machine widen the 100 ms quiet window of the discard wait and of
    // Patterns B and C, so that a scripted reader's late refusal is not read as consent.
    void SetQuietMs(int ms) { m_quietMs = ms; }
    int QuietMs() const { return m_quietMs; }
    int WaitFor(int ms) const { return (m_waitCap > 0 && ms > m_waitCap) ? m_waitCap : ms; }

private:
    using Clock = std::chrono::steady_clock;
    EReaderResult ReceiveFrameBy(std::uint8_t* buffer, std::size_t capacity, int waitMs, Clock::time_point quietUntil);

    EReaderResult m_lastResult = EReaderResult::Ok;
    int m_retryCounter = 0;
    CSerialDevice m_port;
    std::uint8_t m_buffer[kBufferSize] = {};
    std::size_t m_dataLength = 0;
    int m_waitCap = 0;
    int m_quietMs = kQuietMs;
};
