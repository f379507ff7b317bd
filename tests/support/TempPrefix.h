/*
 * The constructor makes a unique directory and points RIVARUVERO_PREFIX at it, saving any earlier
 * value. The destructor restores that value, or removes the variable, and then deletes the
 * directory tree.
 */
#pragma once
// A fresh prefix for one test: a temporary directory set as RIVARUVERO_PREFIX for the
// life of the object, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class CTempPrefix {
public:
    CTempPrefix()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rzprefix.XXXXXX").string();
        // mkdtemp replaces the six X's in place, so `pattern` then holds the real path. Without a
        // directory no test can run, so the process aborts.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern;
        const char* old = std::getenv("RIVARUVERO_PREFIX");
        m_hadOld = old != nullptr;
        if (m_hadOld)
            m_old = old;
        ::setenv("RIVARUVERO_PREFIX", m_path.c_str(), 1);
    }
    ~CTempPrefix()
    {
        if (m_hadOld)
            ::setenv("RIVARUVERO_PREFIX", m_old.c_str(), 1);
        else
            ::unsetenv("RIVARUVERO_PREFIX");
        std::error_code ec;
        // The error_code overload is used so that a failed removal cannot throw out of a
        // destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    CTempPrefix(const CTempPrefix&) = delete;
    CTempPrefix& operator=(const CTempPrefix&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::string m_old;
    bool m_hadOld = false;
};
