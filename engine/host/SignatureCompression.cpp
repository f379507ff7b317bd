/*
 * Four reversible byte codings of block data, all built around shortening 0xFF. Methods 1-3 write
 * runs of 0xFF as count bytes and escape literals that would clash; method 4 leaves out 0xFF bytes
 * behind per-group bitmasks. Compress and Decompress dispatch on the method through a CWriter that
 * refuses to overflow. DecompressPrefix uses one that keeps what fits, so an over-long stream is
 * still checked to its end. SwapZeroAndFull and ShouldSwap let the codec turn 0x00-heavy data into
 * 0xFF-heavy data before compressing.
 */
#include "engine/host/SignatureCompression.h"

#include <algorithm>

namespace {

// Bounded writer: every write checks the room left. A writer that keeps only a prefix
// counts the bytes past its room and drops them; any other refuses to overflow.
class CWriter {
public:
    enum class Overflow { Refuse, Drop };

    explicit CWriter(std::span<std::uint8_t> out, Overflow overflow = Overflow::Refuse) noexcept
        : m_out(out), m_overflow(overflow) {}
    bool Put(std::uint8_t byte) noexcept { return Repeat(byte, 1); }
    // In Refuse mode a write that does not fit fails with nothing written. In Drop mode it writes
    // what fits and counts the rest, so Size can pass the buffer while Kept cannot. Example: with
    // 5 bytes left, Repeat(0xFF, 8) in Drop mode writes 5 and adds 8 to Size.
    bool Repeat(std::uint8_t byte, std::size_t count) noexcept
    {
        const std::size_t room = m_size < m_out.size() ? m_out.size() - m_size : 0;
        if (count > room && m_overflow == Overflow::Refuse)
            return false;
        // The start is clamped because in Drop mode Size may already be past the end.
        std::fill_n(m_out.begin() + static_cast<std::ptrdiff_t>(std::min(m_size, m_out.size())), std::min(count, room), byte);
        m_size += count;
        return true;
    }
    // Bytes produced, including any dropped.
    std::size_t Size() const noexcept { return m_size; }
    std::size_t Kept() const noexcept { return std::min(m_size, m_out.size()); }

private:
    std::span<std::uint8_t> m_out;
    Overflow m_overflow;
    std::size_t m_size = 0;
};

std::size_t RunOfFull(std::span<const std::uint8_t> in, std::size_t pos) noexcept
{
    std::size_t end = pos;
    while (end < in.size() && in[end] == 0xFF)
        ++end;
    return end - pos;
}

// A run of 0xFF as count bytes 0x80 + n, n from 1 to limit (methods 2 and 3).
bool PutRun(CWriter& out, std::size_t run, std::size_t limit) noexcept
{
    while (run > 0) {
        // Longer runs are split: 300 with limit 126 becomes 0xFE 0xFE 0xB0.
        const std::size_t n = std::min(run, limit);
        if (!out.Put(static_cast<std::uint8_t>(0x80 + n)))
            return false;
        run -= n;
    }
    return true;
}

// Other bytes are copied; each 0xFF run becomes 0xFF and its length, split past 255. Example: 300
// bytes of 0xFF give FF FF FF 2D.
bool CompressMethod1(std::span<const std::uint8_t> in, CWriter& out) noexcept
{
    for (std::size_t pos = 0; pos < in.size();) {
        if (in[pos] != 0xFF) {
            if (!out.Put(in[pos++]))
                return false;
            continue;
        }
        const std::size_t n = std::min<std::size_t>(RunOfFull(in, pos), 255);
        if (!out.Put(0xFF) || !out.Put(static_cast<std::uint8_t>(n)))
            return false;
        pos += n;
    }
    return true;
}

// Counts go up to 0xFE. A literal at 0x80 or above gets a 0xFF prefix so it cannot read as a
// count; lower literals go as they are.
bool CompressMethod2(std::span<const std::uint8_t> in, CWriter& out) noexcept
{
    for (std::size_t pos = 0; pos < in.size();) {
        const std::uint8_t byte = in[pos];
        if (byte == 0xFF) {
            const std::size_t run = RunOfFull(in, pos);
            if (!PutRun(out, run, 126))
                return false;
            pos += run;
            continue;
        }
        if (byte >= 0x80 && !out.Put(0xFF))
            return false;
        if (!out.Put(byte))
            return false;
        ++pos;
    }
    return true;
}

// Runs use count bytes 0x81-0x8E. Other bytes take one byte where possible: 0x00 as itself,
// 0x01-0x0F as 0x40 plus the value, a zero low nibble as 0x20 plus the high nibble, bit 4 clear as
// the byte with bit 4 set. Example: 0x30 becomes 0x23, 0x41 becomes 0x51, and 0x35 takes FF 35.
bool CompressMethod3(std::span<const std::uint8_t> in, CWriter& out) noexcept
{
    for (std::size_t pos = 0; pos < in.size();) {
        const std::uint8_t byte = in[pos];
        if (byte == 0xFF) {
            const std::size_t run = RunOfFull(in, pos);
            if (!PutRun(out, run, 14))
                return false;
            pos += run;
            continue;
        }
        ++pos;
        bool ok = true;
        if (byte == 0x00)
            ok = out.Put(byte);
        else if (byte <= 0x0F)
            ok = out.Put(static_cast<std::uint8_t>(0x40 + byte));
        else if ((byte & 0x0F) == 0)
            ok = out.Put(static_cast<std::uint8_t>(0x20 + (byte >> 4)));
        else if ((byte & 0x10) == 0 && byte != 0xEF)
            ok = out.Put(static_cast<std::uint8_t>(byte | 0x10));
        else   // bit 4 set, or 0xEF, whose bit-4 form would read as the escape 0xFF
            ok = out.Put(0xFF) && out.Put(byte);
        if (!ok)
            return false;
    }
    return true;
}

// Writes the input length as two big-endian bytes. Then, for each group of maskBytes * 8 bytes, it
// writes the mask bytes, most significant bit first, with 1 for each byte other than 0xFF, and
// then just those bytes. Bits past a short last group stay 0. Example, 2 mask bytes: non-0xFF
// bytes at 0, 1 and 9 give C0 40 and then those three bytes.
bool CompressMethod4(std::span<const std::uint8_t> in, std::size_t maskBytes, CWriter& out) noexcept
{
    if (maskBytes == 0 || in.size() > 0xFFFF)
        return false;
    if (!out.Put(static_cast<std::uint8_t>(in.size() >> 8)) || !out.Put(static_cast<std::uint8_t>(in.size())))
        return false;
    const std::size_t group = maskBytes * 8;
    for (std::size_t start = 0; start < in.size(); start += group) {
        const std::size_t count = std::min(group, in.size() - start);
        for (std::size_t m = 0; m < maskBytes; ++m) {
            std::uint8_t mask = 0;
            for (std::size_t bit = 0; bit < 8; ++bit) {
                const std::size_t index = m * 8 + bit;
                if (index < count && in[start + index] != 0xFF)
                    mask = static_cast<std::uint8_t>(mask | (0x80 >> bit));
            }
            if (!out.Put(mask))
                return false;
        }
        for (std::size_t index = 0; index < count; ++index) {
            if (in[start + index] != 0xFF && !out.Put(in[start + index]))
                return false;
        }
    }
    return true;
}

// A trailing 0xFF with no count fails; a count of 0 expands to nothing.
bool DecompressMethod1(std::span<const std::uint8_t> in, CWriter& out) noexcept
{
    for (std::size_t pos = 0; pos < in.size(); ++pos) {
        if (in[pos] != 0xFF) {
            if (!out.Put(in[pos]))
                return false;
            continue;
        }
        if (++pos >= in.size() || !out.Repeat(0xFF, in[pos]))
            return false;
    }
    return true;
}

// 0xFF takes the next byte literally, 0x80-0xFE expand to that value less 0x80 of 0xFF, and lower
// bytes are literals; a trailing 0xFF fails.
bool DecompressMethod2(std::span<const std::uint8_t> in, CWriter& out) noexcept
{
    for (std::size_t pos = 0; pos < in.size(); ++pos) {
        const std::uint8_t byte = in[pos];
        bool ok = true;
        if (byte == 0xFF)
            ok = ++pos < in.size() && out.Put(in[pos]);
        else if (byte >= 0x80)
            ok = out.Repeat(0xFF, byte & 0x7F);
        else
            ok = out.Put(byte);
        if (!ok)
            return false;
    }
    return true;
}

// The escape and the 0x8_, 0x4_ and 0x2_ ranges are tested first. Any other byte has bit 4
// cleared, which undoes the bit-4 form and leaves 0x00 as it is.
bool DecompressMethod3(std::span<const std::uint8_t> in, CWriter& out) noexcept
{
    for (std::size_t pos = 0; pos < in.size(); ++pos) {
        const std::uint8_t byte = in[pos];
        bool ok = true;
        if (byte == 0xFF)
            ok = ++pos < in.size() && out.Put(in[pos]);
        else if (byte >= 0x80 && byte <= 0x8F)
            ok = out.Repeat(0xFF, byte & 0x0F);
        else if (byte >= 0x40 && byte <= 0x4F)
            ok = out.Put(byte & 0x0F);
        else if (byte >= 0x20 && byte <= 0x2F)
            ok = out.Put(static_cast<std::uint8_t>((byte & 0x0F) << 4));
        else
            ok = out.Put(byte & static_cast<std::uint8_t>(~0x10));
        if (!ok)
            return false;
    }
    return true;
}

// Stops once Size reaches the stored total, so leftover input is ignored. Size counts dropped
// bytes, so a prefix writer stops at the same point. A mask group cut short, or a set bit without
// its byte, fails.
bool DecompressMethod4(std::span<const std::uint8_t> in, std::size_t maskBytes, CWriter& out) noexcept
{
    if (maskBytes == 0 || in.size() < 2)
        return false;
    const std::size_t total = (std::size_t{in[0]} << 8) | in[1];
    std::size_t pos = 2;
    while (out.Size() < total) {
        if (maskBytes > in.size() - pos)
            return false;
        const std::span<const std::uint8_t> mask = in.subspan(pos, maskBytes);
        pos += maskBytes;
        for (std::size_t bit = 0; bit < maskBytes * 8 && out.Size() < total; ++bit) {
            if ((mask[bit / 8] >> (7 - bit % 8)) & 1) {
                if (pos >= in.size() || !out.Put(in[pos++]))
                    return false;
            } else if (!out.Put(0xFF)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::optional<std::size_t> CSignatureCompression::Compress(int method, std::span<const std::uint8_t> in,
                                                           std::size_t maskBytes, std::span<std::uint8_t> out) noexcept
{
    CWriter writer(out);
    bool ok = false;
    switch (method) {
    case 1: ok = CompressMethod1(in, writer); break;
    case 2: ok = CompressMethod2(in, writer); break;
    case 3: ok = CompressMethod3(in, writer); break;
    case 4: ok = CompressMethod4(in, maskBytes, writer); break;
    default: break;
    }
    // Size equals the bytes written, since this writer refuses instead of dropping.
    return ok ? std::optional<std::size_t>(writer.Size()) : std::nullopt;
}

namespace {

std::optional<std::size_t> Expand(int method, std::span<const std::uint8_t> in, std::size_t maskBytes,
                                  CWriter& writer) noexcept
{
    bool ok = false;
    switch (method) {
    case 1: ok = DecompressMethod1(in, writer); break;
    case 2: ok = DecompressMethod2(in, writer); break;
    case 3: ok = DecompressMethod3(in, writer); break;
    case 4: ok = DecompressMethod4(in, maskBytes, writer); break;
    default: break;
    }
    // The kept count, at most out.size() even when the stream expands further; any method other
    // than 1-4 gives nothing.
    return ok ? std::optional<std::size_t>(writer.Kept()) : std::nullopt;
}

} // namespace

std::optional<std::size_t> CSignatureCompression::Decompress(int method, std::span<const std::uint8_t> in,
                                                             std::size_t maskBytes, std::span<std::uint8_t> out) noexcept
{
    CWriter writer(out);
    return Expand(method, in, maskBytes, writer);
}

std::optional<std::size_t> CSignatureCompression::DecompressPrefix(int method, std::span<const std::uint8_t> in,
                                                                   std::size_t maskBytes,
                                                                   std::span<std::uint8_t> out) noexcept
{
    CWriter writer(out, CWriter::Overflow::Drop);
    return Expand(method, in, maskBytes, writer);
}

void CSignatureCompression::SwapZeroAndFull(std::span<std::uint8_t> data) noexcept
{
    // The exchange is its own inverse, so the decoder undoes it with this same function.
    for (std::uint8_t& byte : data) {
        if (byte == 0x00)
            byte = 0xFF;
        else if (byte == 0xFF)
            byte = 0x00;
    }
}

// Ties choose swapping, including data with neither byte.
bool CSignatureCompression::ShouldSwap(std::span<const std::uint8_t> data) noexcept
{
    const auto zeros = std::count(data.begin(), data.end(), std::uint8_t{0x00});
    const auto fulls = std::count(data.begin(), data.end(), std::uint8_t{0xFF});
    return zeros >= fulls;
}
