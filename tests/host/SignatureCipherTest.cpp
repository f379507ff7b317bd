#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/host/SignatureCipher.h"
#include "engine/host/SignatureDes.h"
#include "engine/host/SignatureKey.h"
#include "support/HexBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SignatureDes, KnownAnswer)
{
    const Bytes key = HexBytes("133457799BBCDFF1");
    const Bytes plain = HexBytes("0123456789ABCDEF");
    const CSignatureDes des(key.data());
    std::uint8_t block[8];
    des.EncryptBlock(plain.data(), block);
    EXPECT_EQ(Bytes(block, block + 8), HexBytes("85E813540F0AB405"));
    des.DecryptBlock(block, block);   // in place
    EXPECT_EQ(Bytes(block, block + 8), plain);
}

TEST(SignatureKey, PackHex)
{
    struct Case {
        std::string_view text;
        std::string_view packed;
    };
    const Case cases[] = {
        {"5E1A09C3D47B28F6", "5E1A09C3D47B28F6"},
        {"5e1a09c3d47b28f6", "5E1A09C3D47B28F6"},   // lower-case digits pack like upper-case
        {"0G1z-9aF00000000", "001009AF00000000"},   // any other character is 0
        {std::string_view("12\0" "456789ABCDEF", 16), "1200000000000000"},   // stops at a zero byte
        {"ABC", "ABC0000000000000"},
    };
    for (const Case& c : cases) {
        const auto packed = CSignatureKey::PackHex(c.text);
        EXPECT_EQ(Bytes(packed.begin(), packed.end()), HexBytes(c.packed)) << c.packed;
    }
}

TEST(SignatureKey, WorkingKeyIsTheUnwrappedKeyText)
{
    // DES-decrypt of 5E1A09C3D47B28F6 under 9D3B6E1F0A4C7285, computed outside the system.
    const auto key = CSignatureKey::Derive();
    EXPECT_EQ(Bytes(key.begin(), key.end()), HexBytes("6364650F180361C5"));
}

TEST(SignatureCipher, ThirteenBytesBecomeTwoZeroPaddedBlocks)
{
    const std::string_view text = "0123456789ABC";
    const Bytes data(text.begin(), text.end());   // exactly 13 bytes: nothing after them is read
    std::array<std::uint8_t, 16> out{};
    ASSERT_EQ(CSignatureCipher::Encrypt(data.data(), 13, out.data(), out.size()), 16);
    // Known answer under the working key with "0123456789ABC" + 00 00 00.
    EXPECT_EQ(Bytes(out.begin(), out.end()), HexBytes("4CEC98A8136DC4948ECFB97EAB967E8D"));

    std::array<std::uint8_t, 16> back{};
    ASSERT_EQ(CSignatureCipher::Decrypt(out.data(), 16, back.data(), back.size()), 16);
    Bytes expected = data;
    expected.resize(16, 0x00);
    EXPECT_EQ(Bytes(back.begin(), back.end()), expected);
}

TEST(SignatureCipher, RefusedLengthsWriteNothing)
{
    const Bytes data(24, 0x5A);
    std::array<std::uint8_t, 32> out;
    out.fill(0xEE);
    // Decrypting a length that is not a multiple of 8.
    EXPECT_EQ(CSignatureCipher::Decrypt(data.data(), 12, out.data(), out.size()), 0);
    // Over capacity, for both directions; the rounded-up length counts for encryption.
    EXPECT_EQ(CSignatureCipher::Decrypt(data.data(), 24, out.data(), 16), 0);
    EXPECT_EQ(CSignatureCipher::Encrypt(data.data(), 24, out.data(), 23), 0);
    EXPECT_EQ(CSignatureCipher::Encrypt(data.data(), 13, out.data(), 13), 0);
    EXPECT_EQ(CSignatureCipher::Encrypt(data.data(), 0, out.data(), 32), 0);
    for (std::uint8_t byte : out)
        EXPECT_EQ(byte, 0xEE);
    // Lengths near the 16-bit limit: 65535 would round up past it.
    Bytes big(65535, 0x01);
    EXPECT_EQ(CSignatureCipher::Encrypt(big.data(), 65535, big.data(), 65535), 0);
    EXPECT_EQ(CSignatureCipher::Encrypt(big.data(), 65528, big.data(), 65535), 65528);
}

TEST(SignatureCipher, InPlaceRoundTripOfARecordSizedBuffer)
{
    // As the screen-signature path does: a zero-filled 1024-byte buffer, capacity 1536.
    std::vector<std::uint8_t> buffer(1536, 0x00);
    for (std::size_t i = 0; i < 522; ++i)
        buffer[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::vector<std::uint8_t> original(buffer.begin(), buffer.begin() + 528);
    ASSERT_EQ(CSignatureCipher::Encrypt(buffer.data(), 522, buffer.data(), 1536), 528);
    EXPECT_NE(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 528), original);
    // ECB: equal blocks give equal cipher blocks, and every block decrypts on its own.
    ASSERT_EQ(CSignatureCipher::Decrypt(buffer.data(), 528, buffer.data(), 1536), 528);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 528), original);
}

} // namespace
