/*
 * Opens a pseudo-terminal and keeps both of its ends as owned descriptors. It then publishes the
 * slave's device name as a symbolic link at the prefix's serial port path, and the destructor
 * undoes that link. Open is called once, and the accessors hold meaningful values only after it
 * returns true.
 */
#include "tools/readersim/ReaderSimPty.h"

#include "platform/Prefix.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

CReaderSimPty::~CReaderSimPty()
{
    std::error_code ec;
    // The link is removed only while it is still a symlink whose target equals this slave's name,
    // so a link that has since been repointed elsewhere is kept. Errors go into ec and are
    // dropped, because a destructor cannot report them.
    if (!m_link.empty() && fs::is_symlink(fs::symlink_status(m_link, ec)) && fs::read_symlink(m_link, ec) == m_slaveName)
        fs::remove(m_link, ec);
}

bool CReaderSimPty::Open(int port, std::string& error)
{
    // Both ends are nonblocking. grantpt and unlockpt must succeed before the slave name can be
    // opened.
    m_master.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!m_master.Valid() || ::grantpt(m_master.Get()) != 0 || ::unlockpt(m_master.Get()) != 0) {
        error = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(m_master.Get(), name, sizeof(name)) != 0) {
        error = "no pseudo-terminal name";
        return false;
    }
    m_slaveName = name;
    m_slave.Reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!m_slave.Valid()) {
        error = "cannot open " + m_slaveName + ": " + std::strerror(errno);
        return false;
    }
    // Raw from the start: no echo of what the simulator writes before the engine opens.
    termios tio{};
    // If tcgetattr fails, the slave keeps its default line settings and Open still goes on.
    if (::tcgetattr(m_slave.Get(), &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave.Get(), TCSANOW, &tio);
    }

    std::error_code ec;
    // The result is not checked here; a missing directory shows up as a failure of create_symlink
    // below.
    fs::create_directories(CPrefix::DosDevices(), ec);
    const fs::path link = CPrefix::SerialPortLink(port);
    const fs::file_status st = fs::symlink_status(link, ec);
    // symlink_status does not follow the link, so a dangling link still counts as a link and gets
    // replaced. A missing path yields a status that does not exist.
    if (fs::exists(st) && !fs::is_symlink(st)) {
        error = link.string() + " exists and is not a link";
        return false;
    }
    // Removal errors are overwritten; if the old link survives, create_symlink fails and that
    // failure is reported.
    fs::remove(link, ec);
    fs::create_symlink(m_slaveName, link, ec);
    if (ec) {
        error = "cannot link " + link.string() + ": " + ec.message();
        return false;
    }
    // m_link is set only on success, so the destructor only ever considers a link this object
    // made.
    m_link = link;
    return true;
}
