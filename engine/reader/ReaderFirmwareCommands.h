#pragma once
#include "engine/reader/ReaderLink.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The firmware block transfer over an open CReaderLink: one block of the new firmware
// image per 0x56 frame, laid out on CReaderCommandLayouts::kFirmwareBlock.
class CReaderFirmwareCommands {
public:
    static constexpr int kPauseMs = 200;         // between sending a block and the wait
    static constexpr int kReplyWaitMs = 10000;
    // The image length and the running count travel as at most seven decimal digits.
    static constexpr std::uint32_t kNumberLimit = 10000000;
    // The head of the frame (code, identifier, two numbers) before the block's bytes.
    static constexpr std::size_t kHeadLength = 25;
    // The longest block whose frame still fits the reader's 4096-byte frame buffer.
    static constexpr std::size_t kMaxBlockLength = CReaderLink::kBufferSize - CReaderFrame::Overhead - kHeadLength;

    // The data of a 0x57 answer, kept for whoever wants it.
    struct SBlockAnswer {
        char result[2];
        char message[20];
    };

    explicit CReaderFirmwareCommands(CReaderLink& link) : m_link(link) {}

    // 0x56: update identifier (at most 4 bytes, zero-filled), image length and running
    // count as decimal text (zero-filled to 10), then the block. Drops pending input, sends,
    // pauses 200 ms and waits up to 10 s for one answer; one attempt. ACK Ok; 0x57 Ok with
    // its data in `answer`; any other well-formed frame Ok; ESC Cancelled; NAK or a
    // malformed frame Bad; silence Silence. Bad without sending when the numbers need
    // more than seven digits or the block is empty or longer than kMaxBlockLength;
    // NotOpen on a closed port. The link's LastResult() keeps the result.
    EReaderResult SendFirmwareBlock(std::string_view updateId, std::uint32_t imageLength, std::uint32_t sentCount,
                                    std::span<const std::uint8_t> block, SBlockAnswer& answer);

private:
    EReaderResult Exchange(std::string_view updateId, std::uint32_t imageLength, std::uint32_t sentCount,
                           std::span<const std::uint8_t> block, SBlockAnswer& answer);

    CReaderLink& m_link;
};
