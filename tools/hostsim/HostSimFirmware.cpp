/*
 * Builds the test firmware image from a fixed byte pattern and encrypts it with the engine's own
 * cipher, so that the served file matches Plain of the same size once the engine decrypts it.
 */
#include "tools/hostsim/HostSimFirmware.h"

#include "engine/host/FirmwareCipher.h"

#include <cstdint>

std::string CHostSimFirmware::Plain(std::size_t size)
{
    std::string image(size, '\0');
    // Example: byte 9 is (9 * 31 + 7) & 0xFF = 286 & 255 = 30.
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return image;
}

std::string CHostSimFirmware::Encrypted(std::size_t size, std::string_view key)
{
    const std::string plain = Plain(size);
    std::string file(size, '\0');
    // A size of 0 skips the cipher and returns an empty file.
    if (size > 0)
        CFirmwareCipher::Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()), size,
                                 reinterpret_cast<std::uint8_t*>(file.data()),
                                 reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    return file;
}
