#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "engine/host/SignatureImage.h"

// The 1086-byte monochrome bitmap file of a signature (128 x 64, one bit per pixel, rows
// bottom-up, ink black = index 0, paper white = index 1), written for the receipt.
class CSignatureBitmapFile {
public:
    static constexpr std::size_t kFileSize = 1086;
    static constexpr std::size_t kPixelOffset = 62;

    static std::array<std::uint8_t, kFileSize> Build(const CSignatureImage& image) noexcept;

    // Creates or truncates `path` and writes the file in one piece. Returns 0, or 1 when the
    // file cannot be opened or written whole.
    static int Write(const std::filesystem::path& path, const CSignatureImage& image) noexcept;
    // The same for a path as the system names it ("C:\..." lies under the prefix's drive_c,
    // "./outfile.bmp" stays relative to the working directory).
    static int WriteWindowsPath(std::string_view windowsPath, const CSignatureImage& image) noexcept;
};
