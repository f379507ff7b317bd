#include "engine/host/SignatureCipher.h"

#include <algorithm>
#include <cstring>

#include "engine/host/SignatureDes.h"
#include "engine/host/SignatureKey.h"
#include "platform/SecureWipe.h"

namespace {

constexpr std::size_t kBlock = 8;

// Runs the DES schedule of the working key and wipes the key at once: only the schedule
// (wiped by CSignatureDes) outlives this call.
class CWorkingKeyDes {
public:
    CWorkingKeyDes() noexcept : m_key(CSignatureKey::Derive()), m_des(m_key.data()) { CSecureWipe::Wipe(m_key.data(), m_key.size()); }
    const CSignatureDes& Des() const noexcept { return m_des; }

private:
    CSignatureKey::Key m_key;
    CSignatureDes m_des;
};

} // namespace

std::uint16_t CSignatureCipher::Encrypt(const std::uint8_t* data, std::uint16_t length, std::uint8_t* out,
                                        std::uint16_t capacity) noexcept
{
    const std::size_t rounded = (std::size_t{length} + kBlock - 1) / kBlock * kBlock;
    if (length == 0 || data == nullptr || out == nullptr || rounded > capacity || rounded > 0xFFFF)
        return 0;
    CWorkingKeyDes key;
    for (std::size_t offset = 0; offset < rounded; offset += kBlock) {
        // The last short block is padded with zero bytes here instead of reading past the
        // caller's data.
        std::uint8_t block[kBlock] = {};
        std::memcpy(block, data + offset, std::min(kBlock, std::size_t{length} - offset));
        key.Des().EncryptBlock(block, out + offset);
        CSecureWipe::Wipe(block, sizeof(block));
    }
    return static_cast<std::uint16_t>(rounded);
}

std::uint16_t CSignatureCipher::Decrypt(const std::uint8_t* data, std::uint16_t length, std::uint8_t* out,
                                        std::uint16_t capacity) noexcept
{
    if (length == 0 || data == nullptr || out == nullptr || length % kBlock != 0 || length > capacity)
        return 0;
    CWorkingKeyDes key;
    for (std::size_t offset = 0; offset < length; offset += kBlock)
        key.Des().DecryptBlock(data + offset, out + offset);
    return length;
}
