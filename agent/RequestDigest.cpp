/*
 * Computes an HMAC-SHA256 of a request with a per-installation key. On first use the key is read
 * from its file or, when the file cannot be opened, generated with RAND_bytes and stored by
 * writing a temporary file and renaming it. Equal compares digests in constant time.
 */
#include "agent/RequestDigest.h"

#include "platform/SecureWipe.h"
#include "platform/UniqueFd.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Runs `io` (a read or a write) until all `size` bytes have gone through it.
template <typename FIo>
bool Exactly(FIo io, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = io(done, size - done);
        // On EINTR the same chunk is tried again; a zero return (an early end of file) or any
        // other error ends the loop as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadExactly(int fd, unsigned char* data, std::size_t size)
{
    return Exactly([&](std::size_t at, std::size_t left) { return ::read(fd, data + at, left); }, size);
}

bool WriteExactly(int fd, const unsigned char* data, std::size_t size)
{
    return Exactly([&](std::size_t at, std::size_t left) { return ::write(fd, data + at, left); }, size);
}

} // namespace

CRequestDigest::CRequestDigest(std::filesystem::path keyFile) : m_keyFile(std::move(keyFile)) {}

CRequestDigest::~CRequestDigest() { CSecureWipe::Wipe(m_key); }

bool CRequestDigest::LoadOrCreateKey()
{
    if (m_haveKey)
        return true;
    CUniqueFd existing(::open(m_keyFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (existing.Valid()) {
        // A key file shorter than 32 bytes fails here, and it is not replaced with a new key.
        m_haveKey = ReadExactly(existing.Get(), m_key, sizeof(m_key));
        if (!m_haveKey)
            std::fprintf(stderr, "request digest key %s: unreadable\n", m_keyFile.c_str());
        return m_haveKey;
    }
    if (RAND_bytes(m_key, sizeof(m_key)) != 1)
        return false;
    // Written whole under another name, then renamed: a crash never leaves half a key.
    const std::filesystem::path partial = m_keyFile.string() + ".new";
    bool written = false;
    {
        CUniqueFd out(::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        // The fsync runs before the rename, so the file that takes the key's name already has all
        // its bytes on disk.
        written = out.Valid() && WriteExactly(out.Get(), m_key, sizeof(m_key)) && ::fsync(out.Get()) == 0;
    }
    if (!written || ::rename(partial.c_str(), m_keyFile.c_str()) != 0) {
        ::unlink(partial.c_str());
        // m_haveKey stays false, so the next Of tries to load or make a key again.
        CSecureWipe::Wipe(m_key);
        std::fprintf(stderr, "request digest key %s: cannot be made\n", m_keyFile.c_str());
        return false;
    }
    m_haveKey = true;
    return true;
}

bool CRequestDigest::Of(std::string_view request, Digest& out)
{
    if (!LoadOrCreateKey())
        return false;
    unsigned int length = 0;
    const unsigned char* made = HMAC(EVP_sha256(), m_key, static_cast<int>(sizeof(m_key)),
                                     reinterpret_cast<const unsigned char*>(request.data()), request.size(),
                                     out.data(), &length);
    return made != nullptr && length == kSize;
}

bool CRequestDigest::Equal(const Digest& a, const Digest& b)
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so the comparison does not
    // reveal how much of two digests matched.
    return CRYPTO_memcmp(a.data(), b.data(), kSize) == 0;
}
