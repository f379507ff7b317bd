/*
 * Checks the reader frame codec, which builds and parses frames. Build, Header and Trailer lay out
 * STX, a big-endian length counting the payload plus ETX, the payload, ETX and a check byte that
 * XORs every byte between STX and itself. A parser fed one byte at a time writes each frame into a
 * caller-owned buffer. FeedAll restarts the parser and stops at the first result other than
 * NeedMore, so its count shows exactly how many bytes a frame took. The cases cover garbage before
 * STX, status frames that carry two values in place of a length, frames broken in length, ETX or
 * check byte, and frames larger than the buffer.
 */
#include "engine/reader/ReaderFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The last Feed result and how many bytes were fed, counting the byte that ended the frame.
struct SFeedResult {
    CReaderFrame::EFeed last = CReaderFrame::EFeed::NeedMore;
    std::size_t consumed = 0;
};

// Feeds bytes until the parser completes a frame (or the bytes run out).
SFeedResult FeedAll(CReaderFrame& parser, const Bytes& bytes)
{
    SFeedResult r;
    // Begin comes first so that a parser reused across cases starts each input fresh.
    parser.Begin();
    for (std::uint8_t b : bytes) {
        ++r.consumed;
        r.last = parser.Feed(b);
        if (r.last != CReaderFrame::EFeed::NeedMore)
            break;
    }
    return r;
}

TEST(ReaderFrame, BuildsTheLiteralResetAndAckFrames)
{
    const std::uint8_t reset[] = {0xA0, '9', '9'};
    std::array<std::uint8_t, 16> out{};
    ASSERT_EQ(CReaderFrame::Build(reset, 3, out.data(), out.size()), 8u);
    // Worked check byte: 00^04^A0^39^39^03 = A7. The length 4 is the three payload bytes plus ETX.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), (Bytes{0x02, 0x00, 0x04, 0xA0, 0x39, 0x39, 0x03, 0xA7}));
    // ACK alone has length 2 for the code and ETX, and check byte 00^02^06^03 = 07.
    EXPECT_EQ(CReaderFrame::Build(CReaderFrame::Ack), (Bytes{0x02, 0x00, 0x02, 0x06, 0x03, 0x07}));

    // Header and trailer are the same bytes as the whole frame's ends.
    std::uint8_t header[3], trailer[2];
    CReaderFrame::Header(3, header);
    CReaderFrame::Trailer(reset, 3, trailer);
    EXPECT_EQ(Bytes(header, header + 3), (Bytes{0x02, 0x00, 0x04}));
    EXPECT_EQ(Bytes(trailer, trailer + 2), (Bytes{0x03, 0xA7}));

    // Too small an output or an empty payload builds nothing.
    EXPECT_EQ(CReaderFrame::Build(reset, 3, out.data(), 7), 0u);
    EXPECT_EQ(CReaderFrame::Build(reset, 0, out.data(), out.size()), 0u);
    EXPECT_EQ(CReaderFrame::Lrc(reset, 0), 0);
}

TEST(ReaderFrame, LengthFieldIsBigEndian)
{
    Bytes data(300, 'x');
    Bytes frame = CReaderFrame::Build(0x59, data);
    // 306 bytes are STX, two length bytes, the code, 300 data bytes, ETX and the check byte.
    ASSERT_EQ(frame.size(), 306u);
    EXPECT_EQ(frame[1], 0x01);
    EXPECT_EQ(frame[2], 0x2E); // 301 + 1 = 302 = 0x012E
    EXPECT_EQ(frame[305], CReaderFrame::Lrc(frame.data() + 1, 304));
}

TEST(ReaderFrame, ParsesFramesAfterGarbage)
{
    std::array<std::uint8_t, CReaderFrame::BufferSize> buffer{};
    CReaderFrame parser(buffer.data(), buffer.size());
    // The garbage holds a 0x03 that could pass for ETX, yet the parser still waits for STX.
    Bytes input{0xFF, 0x00, 0x41, 0x03};
    Bytes ack = CReaderFrame::Build(0x19, Bytes{'0', '1'});
    input.insert(input.end(), ack.begin(), ack.end());
    SFeedResult r = FeedAll(parser, input);
    EXPECT_EQ(r.last, CReaderFrame::EFeed::Complete);
    EXPECT_EQ(r.consumed, input.size());
    // The buffer starts at STX, and the garbage is not stored.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + ack.size()), ack);
    EXPECT_EQ(parser.Code(), 0x19);
    // DataLength counts the bytes after the code byte, so '0','1' gives 2.
    EXPECT_EQ(parser.DataLength(), 2u);
    EXPECT_FALSE(parser.IsStatus());
}

TEST(ReaderFrame, StatusFramesCarryNoLength)
{
    std::array<std::uint8_t, CReaderFrame::BufferSize> buffer{};
    CReaderFrame parser(buffer.data(), buffer.size());
    for (std::uint8_t marker : {CReaderFrame::StatusMarkB1, CReaderFrame::StatusMarkB7}) {
        Bytes status = CReaderFrame::BuildStatus(marker, 0x12, 0x34);
        // STX, the marker, two values, ETX, then a check byte over the four bytes between STX and
        // itself.
        EXPECT_EQ(status, (Bytes{0x02, marker, 0x12, 0x34, 0x03, static_cast<std::uint8_t>(marker ^ 0x12 ^ 0x34 ^ 0x03)}));
        EXPECT_EQ(FeedAll(parser, status).last, CReaderFrame::EFeed::Complete);
        EXPECT_TRUE(parser.IsStatus());
        EXPECT_EQ(buffer[2], 0x12);
        EXPECT_EQ(buffer[3], 0x34);
        // The two values sit at buffer[2] and buffer[3] and count as no data.
        EXPECT_EQ(parser.DataLength(), 0u);
    }
}

TEST(ReaderFrame, MalformedFramesAreReadToTheirCheckByte)
{
    Bytes ack = CReaderFrame::Build(CReaderFrame::Ack);
    Bytes wrongLrc = ack;
    wrongLrc.back() ^= 0x01;
    Bytes noEtx = ack;
    // Only ETX is wrong here: byte 4 becomes 0x05 and the check byte is recomputed over it.
    noEtx[4] = 0x05;
    noEtx[5] = CReaderFrame::Lrc(noEtx.data() + 1, 4); // right LRC, wrong ETX
    const Bytes lenZero{0x02, 0x00, 0x00, 0x00};     // LRC of 00 00
    const Bytes lenOne{0x02, 0x00, 0x01, 0x03, 0x02};  // LEN 1: ETX only
    struct SCase { const char* name; Bytes bytes; } cases[] = {
        {"wrong LRC", wrongLrc}, {"missing ETX", noEtx}, {"length 0", lenZero}, {"length 1", lenOne},
    };
    std::array<std::uint8_t, CReaderFrame::BufferSize> buffer{};
    CReaderFrame parser(buffer.data(), buffer.size());
    for (const SCase& c : cases) {
        Bytes input = c.bytes;
        input.push_back(0xEE); // a byte after the frame must not be needed
        SFeedResult r = FeedAll(parser, input);
        EXPECT_EQ(r.last, CReaderFrame::EFeed::Malformed) << c.name;
        // Each case stops on its check byte. A zero length is followed straight by its check byte,
        // and a length of 1 has room for ETX but no code.
        EXPECT_EQ(r.consumed, c.bytes.size()) << c.name;
    }
}

TEST(ReaderFrame, OverlongFrameStaysInsideTheBufferAndIsMalformed)
{
    // A well-formed 5000-byte frame: valid LRC and ETX, but larger than the buffer.
    Bytes frame = CReaderFrame::Build(0x59, Bytes(4995, 'A'));
    // 5001 bytes are 4995 data bytes, the code byte and the five envelope bytes.
    ASSERT_EQ(frame.size(), 5001u);
    // The 16 extra bytes of 0x5A are a guard: the parser is told only BufferSize, so any write
    // past it would show.
    std::vector<std::uint8_t> buffer(CReaderFrame::BufferSize + 16, 0x5A);
    CReaderFrame parser(buffer.data(), CReaderFrame::BufferSize);
    SFeedResult r = FeedAll(parser, frame);
    EXPECT_EQ(r.last, CReaderFrame::EFeed::Malformed);
    EXPECT_EQ(r.consumed, frame.size());
    // The parser keeps the first BufferSize bytes, then counts through the rest to the check byte
    // before it reports Malformed.
    EXPECT_EQ(parser.Stored(), CReaderFrame::BufferSize);
    for (std::size_t i = CReaderFrame::BufferSize; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0x5A) << "written past the buffer at " << i;

    // A frame of exactly the buffer's size is still fine.
    Bytes exact = CReaderFrame::Build(0x59, Bytes(CReaderFrame::BufferSize - 6, 'B'));
    // BufferSize - 6 data bytes plus the code and the five envelope bytes make exactly BufferSize.
    ASSERT_EQ(exact.size(), CReaderFrame::BufferSize);
    EXPECT_EQ(FeedAll(parser, exact).last, CReaderFrame::EFeed::Complete);
}

} // namespace
