/*
 * Turns a CSignatureImage into a complete monochrome BMP file in memory and writes it to disk. A
 * table of little-endian header fields gives the file header, information header and two-entry
 * palette, and compile-time checks tie its end to the pixel offset and the file size. Build fills
 * the header and then copies the image rows in reverse order. Write and WriteWindowsPath return 0
 * or 1, never throwing.
 */
#include "engine/host/SignatureBitmapFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Prefix.h"
#include "platform/UniqueFd.h"

namespace {

// One little-endian header value: its first byte is at `offset`, and it spans `width` bytes.
struct HeaderField {
    std::size_t offset;
    std::size_t width;
    std::uint32_t value;
};

// File header, information header and the two-colour palette, little-endian.
constexpr HeaderField kHeader[] = {
    {0, 1, 'B'},
    {1, 1, 'M'},
    {2, 4, CSignatureBitmapFile::kFileSize},
    {6, 4, 0},                                      // reserved
    {10, 4, CSignatureBitmapFile::kPixelOffset},
    {14, 4, 40},                                    // information header size
    {18, 4, CSignatureImage::kWidth},
    {22, 4, CSignatureImage::kHeight},              // positive: rows stored bottom-up
    {26, 2, 1},                                     // planes
    {28, 2, 1},                                     // bits per pixel
    {30, 4, 0},                                     // no compression
    {34, 4, CSignatureImage::kSize},                // image size
    {38, 4, 3780},                                  // horizontal pixels per metre
    {42, 4, 3780},                                  // vertical pixels per metre
    {46, 4, 0},                                     // colours used
    {50, 4, 0},                                     // important colours
    {54, 4, 0x00000000},                            // index 0: black
    {58, 4, 0x00FFFFFF},                            // index 1: white (bytes FF FF FF 00)
};
// The palette must end exactly where the pixels start, at byte 62.
static_assert(kHeader[std::size(kHeader) - 1].offset + kHeader[std::size(kHeader) - 1].width == CSignatureBitmapFile::kPixelOffset);
// 62 header bytes plus the 1024 bytes of a 128 x 64 one-bit image give the 1086-byte file.
static_assert(CSignatureBitmapFile::kPixelOffset + CSignatureImage::kSize == CSignatureBitmapFile::kFileSize);

} // namespace

std::array<std::uint8_t, CSignatureBitmapFile::kFileSize> CSignatureBitmapFile::Build(const CSignatureImage& image) noexcept
{
    std::array<std::uint8_t, kFileSize> file{};
    for (const HeaderField& field : kHeader) {
        // Byte i holds bits 8i to 8i+7. For example, width 4 with 1086 (0x43E) gives 3E 04 00 00,
        // and width 1 with 'B' writes that character.
        for (std::size_t i = 0; i < field.width; ++i)
            file[field.offset + i] = static_cast<std::uint8_t>(field.value >> (8 * i));
    }
    // Ink is 0 (black), paper 1 (white); the bottom row comes first.
    const auto rows = image.ToRows(/*inkIsZero=*/true);
    for (int y = 0; y < CSignatureImage::kHeight; ++y) {
        const std::size_t from = static_cast<std::size_t>(y) * CSignatureImage::kRowBytes;
        // The image's top row (y = 0) goes to the last row slot, as the positive height requires.
        // A 128-pixel row is 16 bytes, already a multiple of 4, so no row padding is needed.
        const std::size_t to = kPixelOffset + static_cast<std::size_t>(CSignatureImage::kHeight - 1 - y) * CSignatureImage::kRowBytes;
        for (std::size_t i = 0; i < CSignatureImage::kRowBytes; ++i)
            file[to + i] = rows[from + i];
    }
    return file;
}

int CSignatureBitmapFile::Write(const std::filesystem::path& path, const CSignatureImage& image) noexcept
{
    const auto file = Build(image);
    // Truncation means a shorter earlier file leaves no trailing bytes behind.
    CUniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.Valid())
        return 1;
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop continues from `written`. An interrupted
    // call is retried, and an error or a zero-byte write gives 1.
    while (written < file.size()) {
        const ssize_t n = ::write(fd.Get(), file.data() + written, file.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

int CSignatureBitmapFile::WriteWindowsPath(std::string_view windowsPath, const CSignatureImage& image) noexcept
{
    // The path conversion may throw, and catching everything here keeps the noexcept promise by
    // turning that into 1.
    try {
        return Write(CPrefix::FromWindowsPath(windowsPath), image);
    } catch (...) {
        return 1;
    }
}
