#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The DES working key for signature records. It is kept only in wrapped form (two key
// texts) and unwrapped on every use, so the clear key never sits in memory for long.
class CSignatureKey {
public:
    using Key = std::array<std::uint8_t, 8>;

    // The working key in wrapped form and the key that unwraps it.
    static constexpr std::string_view kWrappedKeyText = "5E1A09C3D47B28F6";
    static constexpr std::string_view kKeyEncryptionKeyText = "9D3B6E1F0A4C7285";

    // 16 hexadecimal digits to 8 bytes, first digit in the high half. Upper- and lower-case
    // digits count alike, any other character counts as 0; the text ends at its end or at a
    // zero byte, whichever comes first, and the missing digits count as 0.
    static Key PackHex(std::string_view text) noexcept;

    // Unwraps the working key: DES-decrypts the packed key text under the packed
    // key-encryption key. The caller wipes the result after use (CSecureWipe::Wipe).
    static Key Derive() noexcept;
};
