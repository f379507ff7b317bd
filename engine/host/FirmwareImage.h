#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The reader firmware in memory: the fetched file decrypted (CFirmwareCipher, AES-128 in
// CFB128, the first 16 bytes of the key text as the key), then handed out in blocks of
// the caller's length. Blocks i = 0 .. Length() / blockLength: the last one runs past
// the image and is filled up with zeros (all zeros when the length is a multiple).
class CFirmwareImage {
public:
    static constexpr std::size_t kKeyLength = 16;

    // CFirmwareCipher's result: 0, or its negative code (a key text shorter than 16
    // bytes is too short; an empty one is missing). The image is empty after a failure.
    int Decrypt(std::span<const std::uint8_t> encrypted, std::string_view key);

    std::size_t Length() const { return m_plain.size(); }

    static std::size_t BlockCount(std::size_t imageLength, std::size_t blockLength)
    {
        return imageLength / blockLength + 1;
    }
    // Block `index` of `block.size()` bytes into `block`: image bytes, zeros after the end.
    void CopyBlock(std::size_t index, std::span<std::uint8_t> block) const;

private:
    std::vector<std::uint8_t> m_plain;
};
