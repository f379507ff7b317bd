#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/host/SignatureImage.h"

// Portable bitmaps (P4 binary or P1 text) of exactly 128 x 64 pixels, black (1) = ink.
class CSigtoolPbm {
public:
    // The image, or nothing with `error` set.
    static std::optional<CSignatureImage> Read(std::span<const std::uint8_t> file, std::string& error);
    static std::string Write(const CSignatureImage& image);
};
