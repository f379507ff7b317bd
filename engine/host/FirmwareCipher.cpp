/*
 * Runs AES in CFB128 through OpenSSL's EVP interface: Decrypt and Encrypt both end in Run, which
 * picks the cipher from the key size selector, checks the key length, starts a fresh context with
 * the fixed IV and feeds the input through in chunks.
 */
#include "engine/host/FirmwareCipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Lets the unique_ptr free the context on every return path of Run.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};

bool ArgumentMissing(const std::uint8_t* in, const std::uint8_t* out, const std::uint8_t* key) noexcept
{
    return in == nullptr || out == nullptr || key == nullptr;
}

int Run(const std::uint8_t* in, std::size_t length, std::uint8_t* out, const std::uint8_t* key, std::size_t keyLength,
        int keySize, bool encrypt) noexcept
{
    // Repeated here because Encrypt reaches Run without any earlier check.
    if (ArgumentMissing(in, out, key))
        return CFirmwareCipher::kMissingArgument;
    const EVP_CIPHER* cipher = nullptr;
    std::size_t keyBytes = 0;
    switch (keySize) {
    case CFirmwareCipher::kKey128: cipher = EVP_aes_128_cfb128(); keyBytes = 16; break;
    case CFirmwareCipher::kKey192: cipher = EVP_aes_192_cfb128(); keyBytes = 24; break;
    case CFirmwareCipher::kKey256: cipher = EVP_aes_256_cfb128(); keyBytes = 32; break;
    default: return CFirmwareCipher::kBadKeySize;
    }
    // Only the first keyBytes of the key are used; a longer key is accepted and a shorter one
    // refused, so selector 1 with a 16-byte key gives kKeyTooShort.
    if (keyLength < keyBytes)
        return CFirmwareCipher::kKeyTooShort;

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    // A context that could not be allocated is reported as kKeyRefused too.
    if (!context || EVP_CipherInit_ex(context.get(), cipher, nullptr, key, CFirmwareCipher::kIv, encrypt ? 1 : 0) != 1)
        return CFirmwareCipher::kKeyRefused;
    // CFB is a stream mode: no padding, the output is exactly as long as the input.
    std::size_t done = 0;
    while (done < length) {
        // EVP_CipherUpdate takes an int length, so larger inputs go in pieces of at most INT_MAX /
        // 2 bytes; the context carries the stream position from one piece to the next.
        const int chunk = static_cast<int>(std::min<std::size_t>(length - done, INT_MAX / 2));
        int written = 0;
        if (EVP_CipherUpdate(context.get(), out + done, &written, in + done, chunk) != 1 || written != chunk)
            return CFirmwareCipher::kKeyRefused;
        done += static_cast<std::size_t>(chunk);
    }
    return CFirmwareCipher::kOk;
}

} // namespace

int CFirmwareCipher::Decrypt(const std::uint8_t* in, std::size_t length, std::uint8_t* out, const std::uint8_t* key,
                             std::size_t keyLength, int keySize, int mode) noexcept
{
    // A missing input is missing whatever length comes with it.
    if (ArgumentMissing(in, out, key))
        return kMissingArgument;
    // Checked after the arguments, so a null pointer reports kMissingArgument whatever the mode.
    if (mode != kCfb128Decrypt)
        return kBadMode;
    return Run(in, length, out, key, keyLength, keySize, false);
}

int CFirmwareCipher::Encrypt(const std::uint8_t* in, std::size_t length, std::uint8_t* out, const std::uint8_t* key,
                             std::size_t keyLength, int keySize) noexcept
{
    return Run(in, length, out, key, keyLength, keySize, true);
}
