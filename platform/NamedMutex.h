#pragma once
#include <string>

// A system-wide named mutex: a lock file under $PREFIX/locks held with flock for the
// life of this object. The kernel drops the lock when the process ends.
class CNamedMutex {
public:
    explicit CNamedMutex(const std::string& name);
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // True when this object holds the lock; false when another holder has it (or the
    // lock file could not be made).
    bool Acquired() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
