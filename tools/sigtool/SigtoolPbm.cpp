/*
 * Parses and writes 128 x 64 PBM signature images. Read checks the magic, then uses CPbmReader to
 * take the width and height past white space and comments. The raster is either the next 1024
 * bytes (P4) or 8192 '0'/'1' characters (P1), the latter packed high bit first into the same row
 * layout. Both end in CSignatureImage::FromRows with 1 as ink. Write emits a fixed P4 header
 * followed by ToRows.
 */
#include "tools/sigtool/SigtoolPbm.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

class CPbmReader {
public:
    explicit CPbmReader(std::span<const std::uint8_t> file) : m_file(file) {}

    // A '#' comment runs to the end of the line; its newline is then skipped as white space.
    void SkipSpaceAndComments()
    {
        while (m_pos < m_file.size()) {
            if (m_file[m_pos] == '#') {
                while (m_pos < m_file.size() && m_file[m_pos] != '\n')
                    ++m_pos;
            } else if (std::isspace(m_file[m_pos])) {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    // A decimal number; every digit is consumed, a value past kTooLarge stays there.
    static constexpr int kTooLarge = 100000;
    std::optional<int> Number()
    {
        SkipSpaceAndComments();
        int value = 0;
        const std::size_t start = m_pos;
        while (m_pos < m_file.size() && std::isdigit(m_file[m_pos])) {
            // Clamps instead of overflowing: "99999999" gives kTooLarge. Every digit is still
            // consumed, so the next number starts after them.
            value = std::min(kTooLarge, value * 10 + (m_file[m_pos++] - '0'));
        }
        if (m_pos == start)
            return std::nullopt;
        return value;
    }

    // The one white-space byte that ends the header. A comment right after the height ends
    // the header with its end of line.
    bool EndOfHeader()
    {
        // A comment directly after the height is skipped up to '\n' or '\r', and that byte becomes
        // the single separator.
        if (m_pos < m_file.size() && m_file[m_pos] == '#') {
            while (m_pos < m_file.size() && m_file[m_pos] != '\n' && m_file[m_pos] != '\r')
                ++m_pos;
        }
        // Exactly one white-space byte is consumed. The first raster byte may itself look like
        // white space, so nothing more is skipped.
        if (m_pos >= m_file.size() || !std::isspace(m_file[m_pos]))
            return false;
        ++m_pos;
        return true;
    }

    // Returns a reference, so the P1 loop advances the cursor directly.
    std::size_t& Pos() { return m_pos; }
    std::span<const std::uint8_t> File() const { return m_file; }

private:
    std::span<const std::uint8_t> m_file;
    std::size_t m_pos = 0;
};

} // namespace

std::optional<CSignatureImage> CSigtoolPbm::Read(std::span<const std::uint8_t> file, std::string& error)
{
    if (file.size() < 2 || file[0] != 'P' || (file[1] != '4' && file[1] != '1')) {
        error = "not a portable bitmap (P4 or P1)";
        return std::nullopt;
    }
    const bool binary = file[1] == '4';
    // Positions from here on count from after the two magic bytes.
    CPbmReader reader(file.subspan(2));
    const auto width = reader.Number();
    const auto height = reader.Number();
    if (!width || !height) {
        error = "bitmap header without width and height";
        return std::nullopt;
    }
    if (*width != CSignatureImage::kWidth || *height != CSignatureImage::kHeight) {
        // Clamped values are shown as "(too large)" rather than as kTooLarge.
        auto text = [](int value) { return value >= CPbmReader::kTooLarge ? std::string("(too large)") : std::to_string(value); };
        error = "bitmap is " + text(*width) + "x" + text(*height) + ", a signature is 128x64";
        return std::nullopt;
    }
    std::array<std::uint8_t, CSignatureImage::kSize> rows{};
    if (binary) {
        if (!reader.EndOfHeader()) {
            error = "bitmap header not followed by white space";
            return std::nullopt;
        }
        const std::size_t pos = reader.Pos();
        // Bytes after the 1024-byte raster are ignored.
        if (reader.File().size() - pos < rows.size()) {
            error = "bitmap raster is shorter than 1024 bytes";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = reader.File()[pos + i];
    } else {
        for (std::size_t bit = 0; bit < rows.size() * 8; ++bit) {
            reader.SkipSpaceAndComments();
            std::size_t& pos = reader.Pos();
            if (pos >= reader.File().size() || (reader.File()[pos] != '0' && reader.File()[pos] != '1')) {
                error = "bitmap raster is short or holds other characters than 0 and 1";
                return std::nullopt;
            }
            if (reader.File()[pos++] == '1')
                rows[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
        }
    }
    return CSignatureImage::FromRows(rows, /*inkIsZero=*/false);
}

std::string CSigtoolPbm::Write(const CSignatureImage& image)
{
    std::string out = "P4\n128 64\n";
    const auto rows = image.ToRows(/*inkIsZero=*/false);
    out.append(rows.begin(), rows.end());
    return out;
}
