/*
 * Keeps the decrypted firmware in m_plain; Decrypt fills it and CopyBlock hands out fixed-size
 * slices of it.
 */
#include "engine/host/FirmwareImage.h"

#include "engine/host/FirmwareCipher.h"

#include <algorithm>
#include <cstring>

int CFirmwareImage::Decrypt(std::span<const std::uint8_t> encrypted, std::string_view key)
{
    m_plain.assign(encrypted.size(), 0);
    // An empty key becomes a null pointer, which the cipher reports as missing; a 10-byte key
    // passes length 10 and is reported too short.
    const std::size_t keyLength = std::min(key.size(), kKeyLength);
    const int result = CFirmwareCipher::Decrypt(encrypted.data(), encrypted.size(), m_plain.data(),
                                                keyLength == 0 ? nullptr : reinterpret_cast<const std::uint8_t*>(key.data()),
                                                keyLength, CFirmwareCipher::kKey128, CFirmwareCipher::kCfb128Decrypt);
    if (result != CFirmwareCipher::kOk)
        m_plain.clear();
    return result;
}

void CFirmwareImage::CopyBlock(std::size_t index, std::span<std::uint8_t> block) const
{
    std::fill(block.begin(), block.end(), 0);
    const std::size_t start = index * block.size();
    // With a 1000-byte image and blocks of 256, index 3 starts at 768 and copies 232 bytes after
    // the zero fill; index 4 starts at 1024 and stays all zeros.
    if (block.empty() || start >= m_plain.size())
        return;
    const std::size_t count = std::min(block.size(), m_plain.size() - start);
    std::memcpy(block.data(), m_plain.data() + start, count);
}
