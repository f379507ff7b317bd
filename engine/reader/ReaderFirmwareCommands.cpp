/*
 * Sends one firmware block and reads its answer over a shared CReaderLink. The request is built
 * with CReaderFieldWriter in the link's own buffer, and a 0x57 answer is read with
 * CReaderFieldReader. The public method wraps a private exchange so that every outcome is stored
 * as the link's last result. The static asserts tie the head length and the answer struct to the
 * layout tables.
 */
#include "engine/reader/ReaderFirmwareCommands.h"

#include "engine/reader/ReaderCommandLayouts.h"
#include "engine/reader/ReaderFieldReader.h"
#include "engine/reader/ReaderFieldWriter.h"

#include <cstring>
#include <string>

namespace {

using L = CReaderCommandLayouts;

static_assert(L::kFirmwareBlock.Length() == CReaderFirmwareCommands::kHeadLength);
static_assert(sizeof(CReaderFirmwareCommands::SBlockAnswer) == L::kFirmwareBlockAnswer.Length());
static_assert(offsetof(CReaderFirmwareCommands::SBlockAnswer, message) == L::kFirmwareBlockAnswer.At("Message").offset);

} // namespace

EReaderResult CReaderFirmwareCommands::SendFirmwareBlock(std::string_view updateId, std::uint32_t imageLength,
                                                         std::uint32_t sentCount, std::span<const std::uint8_t> block,
                                                         SBlockAnswer& answer)
{
    const EReaderResult result = Exchange(updateId, imageLength, sentCount, block, answer);
    m_link.SetLastResult(result);
    return result;
}

EReaderResult CReaderFirmwareCommands::Exchange(std::string_view updateId, std::uint32_t imageLength,
                                                std::uint32_t sentCount, std::span<const std::uint8_t> block,
                                                SBlockAnswer& answer)
{
    if (!m_link.IsOpen())
        return EReaderResult::NotOpen;
    // All checks come before anything is sent; 9999999 is the largest number that kNumberLimit
    // lets through.
    if (block.empty() || block.size() > kMaxBlockLength || imageLength >= kNumberLimit || sentCount >= kNumberLimit)
        return EReaderResult::Bad;

    // Stale bytes go, with the link's usual short wait for late ones; the discard reads
    // into the frame buffer, so the request is built after it.
    m_link.DiscardInput();
    constexpr const CWireLayout& R = L::kFirmwareBlock;
    std::uint8_t* const buffer = m_link.Buffer();
    const CReaderFieldWriter request(buffer, CReaderLink::kBufferSize, R);
    // substr cuts an identifier longer than the field down to its width.
    request.Put(R.At("UpdateId"), updateId.substr(0, R.At("UpdateId").width));
    request.Put(R.At("ImageLength"), std::to_string(imageLength));
    request.Put(R.At("SentCount"), std::to_string(sentCount));
    // The block follows the head directly; SendFrame adds STX, LEN, ETX and LRC around the
    // buffer's bytes, and the earlier check keeps the block within kMaxBlockLength.
    std::memcpy(buffer + request.End(), block.data(), block.size());
    if (m_link.SendFrame(buffer, request.End() + block.size()) != 0)
        return EReaderResult::Bad;

    m_link.Pause(m_link.WaitFor(kPauseMs));
    const EReaderResult received = m_link.ReceiveReply(m_link.WaitFor(kReplyWaitMs));
    if (received != EReaderResult::Ok)
        return received == EReaderResult::Silence ? EReaderResult::Silence : EReaderResult::Bad;
    switch (m_link.Code()) {
    case CReaderFrame::Esc:
        return EReaderResult::Cancelled;
    case CReaderFrame::Nak:
        return EReaderResult::Bad;
    case L::kFirmwareBlockAnswerCode: {
        // What the answer holds of its table; zero bytes where it is short.
        const CReaderFieldReader reply({m_link.Buffer(), CReaderFrame::DataOffset + m_link.DataLength()},
                                       L::kFirmwareBlockAnswer);
        reply.CopyRun(0, L::kFirmwareBlockAnswer.Length(), &answer);
        return EReaderResult::Ok;
    }
    // ACK and any other code land here as Ok.
    default:
        return EReaderResult::Ok;
    }
}
