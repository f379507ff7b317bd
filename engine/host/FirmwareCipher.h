#pragma once
#include <cstddef>
#include <cstdint>

// AES in CFB128 mode (segment position starting at 0) for the reader firmware file, with the
// fixed IV 00 01 02 ... 0F. The output is as long as the input.
class CFirmwareCipher {
public:
    enum Result : int {
        kOk = 0,
        kMissingArgument = -10005,   // output buffer, input or key missing
        kKeyTooShort = -10006,       // key shorter than the selected key size
        kBadKeySize = -10007,        // key size selector other than 0, 1 or 2
        kBadMode = -10008,           // mode other than the supported one
        kKeyRefused = -10009,        // the key schedule refused the key
    };
    // Key size selector: 0 = 16 bytes (what the firmware flow uses), 1 = 24, 2 = 32.
    enum KeySize : int { kKey128 = 0, kKey192 = 1, kKey256 = 2 };
    // The firmware flow only decrypts.
    enum Mode : int { kCfb128Decrypt = 0 };

    static constexpr std::uint8_t kIv[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                             0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

    // Decrypts `length` bytes of `in` into `out` (same length; may be the same buffer).
    static int Decrypt(const std::uint8_t* in, std::size_t length, std::uint8_t* out, const std::uint8_t* key,
                       std::size_t keyLength, int keySize = kKey128, int mode = kCfb128Decrypt) noexcept;

    // The reverse, for whoever produces a firmware file (the file-server simulator, tests).
    static int Encrypt(const std::uint8_t* in, std::size_t length, std::uint8_t* out, const std::uint8_t* key,
                       std::size_t keyLength, int keySize = kKey128) noexcept;
};
