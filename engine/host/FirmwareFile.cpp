#include "engine/host/FirmwareFile.h"

#include "platform/Prefix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

fs::path CFirmwareFile::Directory() { return CPrefix::FromWindowsPath("C:\\Zezer"); }

fs::path CFirmwareFile::Path() { return CPrefix::FromWindowsPath("C:\\Zezer\\ZEZER_FIRMWARE.BIN"); }

bool CFirmwareFile::Remove()
{
    std::error_code ec;
    fs::remove(Path(), ec);
    return !ec;
}

CUniqueFd CFirmwareFile::Create()
{
    if (!Remove())
        return {};
    // The prefix's drive stands for a drive that is always there: make it too if needed.
    std::error_code ec;
    fs::create_directories(Directory(), ec);
    if (ec)
        return {};
    // O_EXCL and O_NOFOLLOW: the file is new, never one somebody placed there as a link.
    CUniqueFd fd(::open(Path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Valid())
        ::fchmod(fd.Get(), 0600);  // whatever the process's mask
    return fd;
}

CFirmwareFile::ERead CFirmwareFile::Read(std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    CUniqueFd fd(::open(Path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return errno == ENOENT ? ERead::Missing : ERead::Unreadable;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return ERead::Unreadable;
    if (info.st_size == 0)
        return ERead::Empty;
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxBytes)
        return ERead::TooLarge;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            bytes.clear();
            return ERead::Unreadable;  // failed, or shorter than it said
        }
        done += static_cast<std::size_t>(n);
    }
    return ERead::Ok;
}
