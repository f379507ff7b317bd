#pragma once
#include <array>
#include <cstddef>

#include "platform/SecureWipe.h"

// A fixed-size work buffer for card, PIN, key or amount data: zero-filled when made,
// wiped (three passes) on every way out of its scope.
template <std::size_t N>
class CWipedBuffer {
public:
    CWipedBuffer() = default;
    ~CWipedBuffer() { CSecureWipe::Wipe(m_bytes.data(), m_bytes.size()); }
    CWipedBuffer(const CWipedBuffer&) = delete;
    CWipedBuffer& operator=(const CWipedBuffer&) = delete;

    char* data() noexcept { return m_bytes.data(); }
    const char* data() const noexcept { return m_bytes.data(); }
    static constexpr std::size_t size() noexcept { return N; }

private:
    std::array<char, N> m_bytes{};
};
