#pragma once
#include <cstdint>

// Encryption of signature records with single DES (ECB, no chaining) under the signature
// working key (CSignatureKey). Lengths and results are 16-bit, as in the approval request.
class CSignatureCipher {
public:
    // Encrypts `length` bytes of `data`, padded with zero bytes to a multiple of 8, into
    // `out`. Returns the encrypted length (length rounded up to a multiple of 8), or 0 when
    // that length exceeds `capacity` or does not fit 16 bits. Only `length` bytes of `data`
    // are read. `out` may equal `data` when the buffer holds the rounded-up length.
    static std::uint16_t Encrypt(const std::uint8_t* data, std::uint16_t length, std::uint8_t* out,
                                 std::uint16_t capacity) noexcept;

    // Decrypts `length` bytes into `out`. Returns `length`, or 0 (nothing written) when
    // `length` is not a multiple of 8 or exceeds `capacity`. `out` may equal `data`.
    static std::uint16_t Decrypt(const std::uint8_t* data, std::uint16_t length, std::uint8_t* out,
                                 std::uint16_t capacity) noexcept;
};
