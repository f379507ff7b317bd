#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One frame of the reader's serial protocol, in both directions.
//
//   offset 0      STX  0x02
//   offset 1..2   LEN  big-endian, n + 1 for n bytes of code and data (LEN counts up to ETX)
//   offset 3      code byte, then n - 1 data bytes (data offset k = frame offset 4 + k)
//   offset 3 + n  ETX  0x03
//   offset 4 + n  LRC  XOR of offsets 1 .. 3 + n (both LEN bytes, code, data, ETX; not STX)
//
// A bare answer (ACK, NAK, ESC, EOT) is a frame with the answer as code and no data:
// ACK is 02 00 02 06 03 07. ResetReader (code A0, data "99") is 02 00 04 A0 39 39 03 A7.
//
// The reader also sends status frames without a length field:
//   02, marker (B1 or B7), status byte 1, status byte 2, 03, LRC of offsets 1..4.
//
// Building is static. Receiving is an incremental parser: construct it over a caller's
// buffer, call Begin(), then Feed() one byte at a time until it reports Complete or
// Malformed. Bytes are stored from buffer offset 0 (STX at 0) and never beyond the
// capacity. Both the engine's link and the reader simulator use this class.
class CReaderFrame {
public:
    static constexpr std::uint8_t Stx = 0x02;
    static constexpr std::uint8_t Etx = 0x03;
    static constexpr std::uint8_t Eot = 0x04;
    static constexpr std::uint8_t Ack = 0x06;
    static constexpr std::uint8_t Nak = 0x15;
    static constexpr std::uint8_t Esc = 0x1B;
    static constexpr std::uint8_t Fs = 0x1C;
    static constexpr std::uint8_t StatusMarkB1 = 0xB1;
    static constexpr std::uint8_t StatusMarkB7 = 0xB7;

    // The link's frame buffer; a frame longer than this is malformed.
    static constexpr std::size_t BufferSize = 4096;
    // STX, two LEN bytes, ETX and LRC around the code and data.
    static constexpr std::size_t Overhead = 5;
    static constexpr std::size_t HeaderSize = 3;   // STX, LEN high, LEN low
    static constexpr std::size_t TrailerSize = 2;  // ETX, LRC
    static constexpr std::size_t CodeOffset = 3;
    static constexpr std::size_t DataOffset = 4;
    // The longest code+data that the 16-bit length field can carry.
    static constexpr std::size_t MaxPayload = 0xFFFE;

    // XOR of `count` bytes; 0 for a count of 0.
    static std::uint8_t Lrc(const std::uint8_t* bytes, std::uint16_t count);

    static bool IsStatusMarker(std::uint8_t b) { return b == StatusMarkB1 || b == StatusMarkB7; }

    // The three sending pieces of a frame for n bytes of code and data (n <= MaxPayload):
    // header = STX, LEN high, LEN low; trailer = ETX, LRC (the LRC covers LEN, payload, ETX).
    static void Header(std::size_t n, std::uint8_t header[HeaderSize]);
    static void Trailer(const std::uint8_t* payload, std::size_t n, std::uint8_t trailer[TrailerSize]);

    // Writes the whole frame for `payload` (code first) into `out`. Returns the frame length
    // (n + 5), or 0 when the payload is empty, too long, or `out` is too small.
    static std::size_t Build(const std::uint8_t* payload, std::size_t n, std::uint8_t* out, std::size_t capacity);
    // Convenience forms for tools and tests.
    static std::vector<std::uint8_t> Build(std::uint8_t code, std::span<const std::uint8_t> data = {});
    static std::vector<std::uint8_t> BuildStatus(std::uint8_t marker, std::uint8_t status1, std::uint8_t status2);

    // ---- receiving ----
    enum class EFeed {
        NeedMore,   // the frame is not complete yet
        Complete,   // a well-formed frame is in the buffer (the link's Ok)
        Malformed,  // a frame was read to its check byte but is bad (the link's Bad)
    };

    // `buffer` must outlive the parser; `capacity` bytes at most are ever written.
    CReaderFrame(std::uint8_t* buffer, std::size_t capacity);

    // Starts a new frame: waits for STX at buffer offset 0.
    void Begin();
    // Takes the next byte from the line. After Complete or Malformed call Begin() again.
    //
    // States: 0 wait for STX (anything else is dropped, the position goes back to 0);
    // 1 first byte after STX (B1/B7 = status frame: 3 more bytes before the LRC; otherwise
    // the LEN high byte); 2 LEN low byte (LEN < 2 marks a bad length; LEN 0 goes straight to
    // the LRC); 3 body, LEN bytes, the last of which must be ETX; 4 the LRC. A frame with a
    // wrong LRC, bad length, missing ETX or more bytes than the capacity is read to its
    // LRC and then reported Malformed.
    EFeed Feed(std::uint8_t b);

    // Bytes stored so far (at most the capacity).
    std::size_t Stored() const { return m_position; }
    // True when the stored frame is a status frame (B1/B7 at offset 1).
    bool IsStatus() const { return m_position > 1 && IsStatusMarker(m_buffer[1]); }
    // The byte at frame offset 3 (the code of a normal frame); 0 if not stored.
    std::uint8_t Code() const { return m_position > CodeOffset ? m_buffer[CodeOffset] : 0; }
    // Data bytes of a complete normal frame (LEN - 2); 0 for status or short frames.
    std::size_t DataLength() const;
    const std::uint8_t* Data() const { return m_buffer + DataOffset; }

private:
    void Store(std::uint8_t b);

    std::uint8_t* m_buffer;
    std::size_t m_capacity;
    std::size_t m_position = 0;
    int m_state = 0;
    std::uint32_t m_count = 0;
    std::uint8_t m_check = 0;
    bool m_overflow = false;
    bool m_badLength = false;
    bool m_missingEtx = false;
};
