#pragma once
#include <cstdint>

// Single DES (FIPS 46-3) on 8-byte blocks under one 8-byte key, ECB. The key schedule
// lives only as long as this object and is wiped when it goes.
class CSignatureDes {
public:
    explicit CSignatureDes(const std::uint8_t* key8) noexcept;
    ~CSignatureDes();
    CSignatureDes(const CSignatureDes&) = delete;
    CSignatureDes& operator=(const CSignatureDes&) = delete;

    // In-place use (in == out) is allowed.
    void EncryptBlock(const std::uint8_t* in8, std::uint8_t* out8) const noexcept;
    void DecryptBlock(const std::uint8_t* in8, std::uint8_t* out8) const noexcept;

private:
    // Sized for the library's key schedule (128 bytes) without exposing its header here.
    alignas(16) mutable unsigned char m_schedule[128];
};
