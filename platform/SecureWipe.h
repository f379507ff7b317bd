#pragma once
#include <cstddef>

// Wipes buffers that held card, PIN, key or amount data. The stores go through a
// volatile pointer followed by a compiler barrier, so the optimiser cannot drop them.
class CSecureWipe {
public:
    // Three passes: 0x00, then 0xFF, then 0x00.
    static void Wipe(void* data, std::size_t size) noexcept;
    // One pass of a single byte value.
    static void Fill(void* data, std::size_t size, unsigned char value) noexcept;

    template <typename T, std::size_t N>
    static void Wipe(T (&array)[N]) noexcept { Wipe(array, sizeof(array)); }
};
