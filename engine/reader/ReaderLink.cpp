#include "engine/reader/ReaderLink.h"

#include "platform/Prefix.h"
#include "platform/SecureWipe.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

CReaderLink::CReaderLink() = default;

CReaderLink::~CReaderLink()
{
    Close();
}

std::string CReaderLink::DeviceName(int port)
{
    return CPrefix::SerialPortName(port & 0xFF);
}

std::filesystem::path CReaderLink::DevicePath(int port)
{
    return CPrefix::SerialPortLink(port & 0xFF);
}

int CReaderLink::ChosenBaud(int requestedBaud)
{
    if (requestedBaud == 9600 || requestedBaud == 19200)
        return requestedBaud;
    return 38400;
}

EReaderResult CReaderLink::Open(int port, int requestedBaud)
{
    if (IsOpen())
        return EReaderResult::AlreadyOpen;
    if (m_port.Open(DevicePath(port)) != 0)
        return EReaderResult::OpenFailed;
    if (m_port.Setup(ChosenBaud(requestedBaud)) != 0 || m_port.DropModemLines() != 0) {
        m_port.Close(); // never leave a half-opened port behind
        return EReaderResult::OpenFailed;
    }
    m_dataLength = 0;
    return EReaderResult::Ok;
}

EReaderResult CReaderLink::Close()
{
    m_port.Close();
    return EReaderResult::Ok;
}

int CReaderLink::SendFrame(const std::uint8_t* data, std::size_t n)
{
    if (n == 0 || n > CReaderFrame::MaxPayload)
        return EINVAL;
    std::uint8_t header[CReaderFrame::HeaderSize];
    std::uint8_t trailer[CReaderFrame::TrailerSize];
    CReaderFrame::Header(n, header);
    CReaderFrame::Trailer(data, n, trailer);
    // One write with one limit: a frame goes out whole or the send fails, never a
    // trailer without its header after the line was stalled.
    const std::span<const std::uint8_t> pieces[] = {header, {data, n}, trailer};
    return m_port.WritePieces(pieces, WaitFor(kWriteLimitMs));
}

int CReaderLink::SendCode(std::uint8_t code)
{
    return SendFrame(&code, 1);
}

EReaderResult CReaderLink::ReceiveFrame(std::uint8_t* buffer, std::size_t capacity, int waitMs)
{
    return ReceiveFrameBy(buffer, capacity, waitMs, Clock::now() + std::chrono::milliseconds(waitMs));
}

// `quietUntil` is when the receive ends if no frame gets under way. Every byte that a
// frame takes in gives the reader another `waitMs`, so a slow frame is never cut; bytes
// that no frame takes (noise before STX, or beyond the buffer) give no extra time.
EReaderResult CReaderLink::ReceiveFrameBy(std::uint8_t* buffer, std::size_t capacity, int waitMs,
                                          Clock::time_point quietUntil)
{
    if (!IsOpen())
        return EReaderResult::NotOpen;
    const bool ownBuffer = buffer == m_buffer;
    if (ownBuffer)
        m_dataLength = 0;
    CReaderFrame parser(buffer, capacity);
    parser.Begin();
    bool woken = false;
    for (;;) {
        std::uint8_t b = 0;
        std::size_t got = 0;
        const int rc = m_port.Read(&b, 1, &got);
        if (rc == 0 && got == 1) {
            woken = false;
            const std::size_t stored = parser.Stored();
            const CReaderFrame::EFeed feed = parser.Feed(b);
            if (feed == CReaderFrame::EFeed::Malformed)
                return EReaderResult::Bad;
            if (feed == CReaderFrame::EFeed::Complete) {
                if (ownBuffer)
                    m_dataLength = parser.DataLength();
                return EReaderResult::Ok;
            }
            if (parser.Stored() > stored)
                quietUntil = Clock::now() + std::chrono::milliseconds(waitMs);
            else if (Clock::now() >= quietUntil)
                return EReaderResult::Silence;
            continue;
        }
        // A failed read, or a wake-up with nothing to read, is a line that hung up or
        // vanished: a failure, so that no caller polls a dead line again and again.
        if (rc != 0 || woken)
            return EReaderResult::Bad;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(quietUntil - Clock::now()).count();
        if (left <= 0)
            return EReaderResult::Silence;
        switch (m_port.WaitEvent(static_cast<int>(left))) {
        case CSerialDevice::EEvent::Character:
            woken = true;
            break;
        case CSerialDevice::EEvent::Timeout:
            return EReaderResult::Silence;
        case CSerialDevice::EEvent::LineEvent:
        case CSerialDevice::EEvent::Failed:
            return EReaderResult::Bad;
        }
    }
}

EReaderResult CReaderLink::ReceiveReply(std::uint8_t* buffer, std::size_t capacity, int waitMs)
{
    // Status frames are passed over, but a reader that sends nothing else cannot hold the
    // caller for longer than the wait limit: they give no extra time.
    const auto quietUntil = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const EReaderResult result = ReceiveFrameBy(buffer, capacity, waitMs, quietUntil);
        if (result != EReaderResult::Ok || capacity < 2 || !CReaderFrame::IsStatusMarker(buffer[1]))
            return result;
        if (Clock::now() >= quietUntil)
            return EReaderResult::Silence;
    }
}

void CReaderLink::DiscardInput()
{
    m_port.WaitEvent(m_quietMs);
    std::size_t got = 0;
    do {
        if (m_port.Read(m_buffer, kBufferSize, &got) != 0)
            break;
    } while (got == kBufferSize);
    m_dataLength = 0;
}

void CReaderLink::ClearBuffer()
{
    CSecureWipe::Wipe(m_buffer, sizeof(m_buffer)); // ends in zeros
    m_dataLength = 0;
}

void CReaderLink::Pause(int ms) const
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

EReaderResult CReaderLink::ExchangeAcknowledged(FBuild build, int waitMs, int pauseMs)
{
    if (!IsOpen())
        return EReaderResult::NotOpen;
    for (m_retryCounter = kAcceptAttempts - 1;; --m_retryCounter) {
        DiscardInput();
        SendFrame(m_buffer, build(m_buffer));
        Pause(WaitFor(pauseMs));
        const EReaderResult result = ReceiveReply(WaitFor(waitMs));
        if (result == EReaderResult::Ok) {
            const std::uint8_t code = Code();
            if (code == CReaderFrame::Esc)
                return EReaderResult::Cancelled;
            if (code == CReaderFrame::Ack)
                return EReaderResult::Ok;
            if (code != CReaderFrame::Nak)
                return EReaderResult::Bad;
        } else if (result != EReaderResult::Bad) {
            return EReaderResult::Silence;
        }
        if (m_retryCounter <= 0)
            return EReaderResult::Bad;
    }
}

EReaderResult CReaderLink::ExchangeAcceptedBySilence(FBuild build, int attempts)
{
    // A closed port cannot take a command: say so instead of reading its silence as consent.
    if (!IsOpen())
        return EReaderResult::NotOpen;
    for (m_retryCounter = attempts - 1;; --m_retryCounter) {
        DiscardInput();
        const int sent = SendFrame(m_buffer, build(m_buffer));
        if (sent == 0) {
            const EReaderResult result = ReceiveReply(m_quietMs);
            if (result == EReaderResult::Silence)
                return EReaderResult::Ok;
            if (result == EReaderResult::Ok && Code() == CReaderFrame::Esc)
                return EReaderResult::Cancelled;
        }
        if (m_retryCounter <= 0)
            return EReaderResult::Bad;
    }
}

EReaderResult CReaderLink::ReceiveExpectedWithNak(std::uint8_t expectedCode)
{
    if (!IsOpen())
        return EReaderResult::NotOpen;
    for (m_retryCounter = kNakAttempts - 1;; --m_retryCounter) {
        const EReaderResult result = ReceiveReply(m_quietMs);
        if (result == EReaderResult::Silence)
            return EReaderResult::Silence;
        if (result == EReaderResult::Ok) {
            const std::uint8_t code = Code();
            if (code == expectedCode)
                return EReaderResult::Ok;
            return code == CReaderFrame::Eot ? EReaderResult::Ended : EReaderResult::Bad;
        }
        SendCode(CReaderFrame::Nak); // ask for the frame again
        if (m_retryCounter <= 0)
            return EReaderResult::Bad;
    }
}

EReaderResult CReaderLink::ReceiveExpected(std::uint8_t expectedCode, int waitMs)
{
    if (!IsOpen())
        return EReaderResult::NotOpen;
    if (ReceiveReply(WaitFor(waitMs)) != EReaderResult::Ok)
        return EReaderResult::Bad;
    const std::uint8_t code = Code();
    if (code == expectedCode)
        return EReaderResult::Ok;
    return code == CReaderFrame::Eot ? EReaderResult::Ended : EReaderResult::Bad;
}

EReaderResult CReaderLink::SendOnly(FBuild build)
{
    // The send result counts: a request that never left must not pass for one that did.
    if (!IsOpen())
        return EReaderResult::NotOpen;
    DiscardInput();
    return SendFrame(m_buffer, build(m_buffer)) == 0 ? EReaderResult::Ok : EReaderResult::Bad;
}
