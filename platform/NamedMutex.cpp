/*
 * Holds a non-blocking exclusive flock on a per-name lock file, keeping the descriptor open while
 * the object lives.
 */
#include "platform/NamedMutex.h"

#include "platform/Prefix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CNamedMutex::CNamedMutex(const std::string& name)
{
    CPrefix::EnsureLayout();
    const std::string path = (CPrefix::Locks() / (name + ".lock")).string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // On a lock held elsewhere the file is closed and m_fd stays -1, so Acquired() reports false.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

CNamedMutex::~CNamedMutex()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
