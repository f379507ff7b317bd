#pragma once
#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>

// A keyed digest (HMAC-SHA256) of a POS request, so that a retry can be recognised
// without keeping the request: approval requests can carry a customer's identification
// number (a card or telephone number), and a plain hash of such short inputs could be
// reversed by trying them all. The key is random, made once per installation and kept
// in its own file (owner-only) beside the settings; it is read when first needed and
// wiped from memory with the object.
class CRequestDigest {
public:
    static constexpr std::size_t kSize = 32;
    static constexpr std::size_t kKeySize = 32;
    using Digest = std::array<unsigned char, kSize>;

    explicit CRequestDigest(std::filesystem::path keyFile);
    ~CRequestDigest();
    CRequestDigest(const CRequestDigest&) = delete;
    CRequestDigest& operator=(const CRequestDigest&) = delete;

    // False when no key could be read or made: nothing can be matched then.
    bool Of(std::string_view request, Digest& out);

    static bool Equal(const Digest& a, const Digest& b);

private:
    bool LoadOrCreateKey();

    std::filesystem::path m_keyFile;
    unsigned char m_key[kKeySize] = {};
    bool m_haveKey = false;
};
