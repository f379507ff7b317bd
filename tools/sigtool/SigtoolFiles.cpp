/*
 * Reads whole files into memory and writes buffers out whole through POSIX descriptors owned by
 * CUniqueFd. Both calls retry when interrupted by EINTR and report any failure in error as "path:
 * reason". Read refuses a file once its content passes kMaxFileSize.
 */
#include "tools/sigtool/SigtoolFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/UniqueFd.h"

std::optional<std::vector<std::uint8_t>> CSigtoolFiles::Read(const std::string& path, std::string& error)
{
    CUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
    // Reads in 64 KiB chunks. The size is checked before each append, so a 16 MiB file plus one
    // byte fails on the chunk that crosses the bound.
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0)
            return data;
        if (data.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
            error = path + ": larger than 16 MiB";
            return std::nullopt;
        }
        data.insert(data.end(), chunk, chunk + n);
    }
}

bool CSigtoolFiles::Write(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    CUniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.Valid()) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd.Get(), bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 also ends the loop, so it cannot spin without progress.
        if (n <= 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
