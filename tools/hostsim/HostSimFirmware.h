#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The firmware image the simulated file server serves: byte i of the plain image is
// (i * 31 + 7) mod 256, and the file is that image encrypted as the engine decrypts it
// (CFirmwareCipher, AES-128 in CFB128 under the first 16 bytes of the key text).
class CHostSimFirmware {
public:
    static std::string Plain(std::size_t size);
    static std::string Encrypted(std::size_t size, std::string_view key);
};
