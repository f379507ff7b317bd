#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Whole-file reads and writes for sigtool, with a size bound so a wrong argument (a device,
// a huge file) cannot exhaust memory.
class CSigtoolFiles {
public:
    static constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

    static std::optional<std::vector<std::uint8_t>> Read(const std::string& path, std::string& error);
    static bool Write(const std::string& path, const void* data, std::size_t size, std::string& error);
};
