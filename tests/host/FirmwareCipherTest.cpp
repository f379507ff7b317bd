/*
 * Checks the firmware cipher's one-shot Decrypt and Encrypt against one fixed key, plaintext and
 * ciphertext. Each direction must turn its input into the other's. A buffer whose length is not a
 * whole number of blocks must decrypt in place to the matching plaintext prefix. Each faulty
 * argument must map to its own result code. The optional trailing arguments of Decrypt select the
 * key size and the mode, and only the result-code test passes them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/FirmwareCipher.h"
#include "support/HexBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// NIST SP 800-38A F.3.13 (CFB128-AES128), whose IV is the firmware file's fixed IV.
const Bytes kKey = HexBytes("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes kPlain = HexBytes("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                         "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const Bytes kCipher = HexBytes("3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
                          "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6");

TEST(FirmwareCipher, DecryptsTheNistVector)
{
    Bytes out(kCipher.size());
    ASSERT_EQ(CFirmwareCipher::Decrypt(kCipher.data(), kCipher.size(), out.data(), kKey.data(), kKey.size()), 0);
    EXPECT_EQ(out, kPlain);

    // Encrypt is checked against the same pair in the other direction, so the two calls must agree
    // on key handling and starting state.
    Bytes encrypted(kPlain.size());
    ASSERT_EQ(CFirmwareCipher::Encrypt(kPlain.data(), kPlain.size(), encrypted.data(), kKey.data(), kKey.size()), 0);
    EXPECT_EQ(encrypted, kCipher);
}

TEST(FirmwareCipher, OutputIsAsLongAsAnInputOfAnyLength)
{
    // A file that does not end on a block boundary, decrypted in place.
    Bytes data(kCipher.begin(), kCipher.begin() + 37);
    // Input and output are the same buffer here, and 37 bytes end 5 bytes into the third 16-byte
    // block, so a partial last block must come out right when decrypted in place.
    ASSERT_EQ(CFirmwareCipher::Decrypt(data.data(), data.size(), data.data(), kKey.data(), kKey.size()), 0);
    EXPECT_EQ(data, Bytes(kPlain.begin(), kPlain.begin() + 37));
}

TEST(FirmwareCipher, ResultCodes)
{
    std::uint8_t out[64];
    const std::uint8_t* in = kCipher.data();
    EXPECT_EQ(CFirmwareCipher::Decrypt(in, 64, nullptr, kKey.data(), 16), CFirmwareCipher::kMissingArgument);
    EXPECT_EQ(CFirmwareCipher::Decrypt(nullptr, 64, out, kKey.data(), 16), CFirmwareCipher::kMissingArgument);
    // A null input is refused even with length zero; only a non-null input of length zero gives
    // kOk, on the next line.
    EXPECT_EQ(CFirmwareCipher::Decrypt(nullptr, 0, out, kKey.data(), 16), CFirmwareCipher::kMissingArgument);
    EXPECT_EQ(CFirmwareCipher::Decrypt(in, 0, out, kKey.data(), 16), CFirmwareCipher::kOk);  // an empty file is no fault
    EXPECT_EQ(CFirmwareCipher::Decrypt(in, 64, out, nullptr, 16), CFirmwareCipher::kMissingArgument);
    // With the default size a 15-byte key is too short, and with kKey192 a 16-byte key is too
    // short as well, so the required length follows the size argument.
    EXPECT_EQ(CFirmwareCipher::Decrypt(in, 64, out, kKey.data(), 15), CFirmwareCipher::kKeyTooShort);
    EXPECT_EQ(CFirmwareCipher::Decrypt(in, 64, out, kKey.data(), 16, CFirmwareCipher::kKey192), CFirmwareCipher::kKeyTooShort);
    // The size code 3 gives kBadKeySize, not kKeyTooShort, so the size is judged apart from the
    // key's length.
    EXPECT_EQ(CFirmwareCipher::Decrypt(in, 64, out, kKey.data(), 16, 3), CFirmwareCipher::kBadKeySize);
    EXPECT_EQ(CFirmwareCipher::Decrypt(in, 64, out, kKey.data(), 16, CFirmwareCipher::kKey128, 1), CFirmwareCipher::kBadMode);
    // These pin two codes to their numbers, so renumbering the constants fails here and not only
    // at callers that compare numbers.
    EXPECT_EQ(-10005, CFirmwareCipher::kMissingArgument);
    EXPECT_EQ(-10009, CFirmwareCipher::kKeyRefused);
}

} // namespace
