#include "platform/SecureWipe.h"

void CSecureWipe::Fill(void* data, std::size_t size, unsigned char value) noexcept
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = value;
    // Tell the compiler the memory is observed, so the stores stay.
    __asm__ __volatile__("" : : "r"(data) : "memory");
}

void CSecureWipe::Wipe(void* data, std::size_t size) noexcept
{
    if (data == nullptr || size == 0)
        return;
    Fill(data, size, 0x00);
    Fill(data, size, 0xFF);
    Fill(data, size, 0x00);
}
