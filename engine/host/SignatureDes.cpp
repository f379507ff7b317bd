// The low-level DES calls need no provider (OpenSSL 3 keeps single DES for EVP only in its
// legacy provider, which an installation may not load), so use them on purpose.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "engine/host/SignatureDes.h"

#include <openssl/des.h>

#include <cstring>

#include "platform/SecureWipe.h"

namespace {

DES_key_schedule* AsSchedule(unsigned char* storage) noexcept
{
    return reinterpret_cast<DES_key_schedule*>(storage);
}

void RunBlock(const std::uint8_t* in8, std::uint8_t* out8, unsigned char* schedule, int direction) noexcept
{
    DES_cblock block;
    std::memcpy(block, in8, sizeof(block));
    DES_ecb_encrypt(&block, &block, AsSchedule(schedule), direction);
    std::memcpy(out8, block, sizeof(block));
    CSecureWipe::Wipe(block, sizeof(block));
}

} // namespace

CSignatureDes::CSignatureDes(const std::uint8_t* key8) noexcept
{
    static_assert(sizeof(DES_key_schedule) <= sizeof(m_schedule), "DES key schedule does not fit");
    DES_cblock key;
    std::memcpy(key, key8, sizeof(key));
    // Parity bits are not checked: the stored key texts are not parity-adjusted and DES
    // ignores those bits anyway.
    DES_set_key_unchecked(&key, AsSchedule(m_schedule));
    CSecureWipe::Wipe(key, sizeof(key));
}

CSignatureDes::~CSignatureDes()
{
    CSecureWipe::Wipe(m_schedule, sizeof(m_schedule));
}

void CSignatureDes::EncryptBlock(const std::uint8_t* in8, std::uint8_t* out8) const noexcept
{
    RunBlock(in8, out8, m_schedule, DES_ENCRYPT);
}

void CSignatureDes::DecryptBlock(const std::uint8_t* in8, std::uint8_t* out8) const noexcept
{
    RunBlock(in8, out8, m_schedule, DES_DECRYPT);
}
