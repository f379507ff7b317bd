#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/host/SignatureImage.h"

// The two ways a signature passes through the engine:
//  - a picture drawn on the PC screen becomes an encrypted half-height record for the
//    approval request;
//  - the pad's encrypted record becomes the page image and the receipt bitmap file.
class CSignatureCoding {
public:
    // The pad's encrypted record and the work buffer it is decrypted in.
    static constexpr std::size_t kMaxEncryptedSize = 1536;

    // Codes a screen capture (row-major, 16 bytes per row, ink as 0 bits) into `out`:
    // encoded half-height, then encrypted. Returns the encrypted length, or 0 when it does
    // not fit `out` (nothing to send).
    static std::uint16_t CodeScreenCapture(std::span<const std::uint8_t, CSignatureImage::kSize> screenRows,
                                           std::span<std::uint8_t> out) noexcept;
    static std::uint16_t CodeImage(const CSignatureImage& image, std::span<std::uint8_t> out) noexcept;

    // Whether a screen capture holds no ink (every bit 1). The touch window shows itself
    // again for an empty picture and must ask this: the coded length cannot tell, since a
    // blank picture codes to 16 bytes (the 10-byte blank record, encrypted) and so does a
    // picture of a single dot.
    static bool IsBlankScreenCapture(std::span<const std::uint8_t, CSignatureImage::kSize> screenRows) noexcept;

    // Decrypts and decodes the pad's record into `image`. Returns 1024, or 0 with a blank
    // image when the record is longer than 1536 bytes, not whole 8-byte blocks, or refused
    // by the decoder.
    static int DecodePadRecord(std::span<const std::uint8_t> encrypted, CSignatureImage& image) noexcept;

    // DecodePadRecord, then writes the bitmap file `signFile` (a path as the system names
    // it). The file is written even when the record was refused, blank, so that a receipt
    // never shows an earlier customer's signature. Returns the bitmap writer's result
    // (0 written, 1 not); `decoded` receives DecodePadRecord's result.
    static int WritePadSignatureFile(std::span<const std::uint8_t> encrypted, std::string_view signFile,
                                     int* decoded = nullptr) noexcept;
};
