#pragma once
#include "platform/UniqueFd.h"

#include <filesystem>
#include <string>

// The simulator's end of the line: a pseudo-terminal whose slave side is linked as
// $PREFIX/dosdevices/comN, so the engine opens it like a serial port. The simulator keeps
// a descriptor of the slave open itself, so the master never sees a hang-up between the
// engine's opens. The link is removed again when the object goes (if it still points here).
class CReaderSimPty {
public:
    CReaderSimPty() = default;
    ~CReaderSimPty();
    CReaderSimPty(const CReaderSimPty&) = delete;
    CReaderSimPty& operator=(const CReaderSimPty&) = delete;

    // False with a reason in `error`. An existing symbolic link of that name is replaced;
    // anything else in its place is left alone and reported.
    bool Open(int port, std::string& error);

    int MasterFd() const { return m_master.Get(); }
    const std::string& SlaveName() const { return m_slaveName; }
    const std::filesystem::path& LinkPath() const { return m_link; }

private:
    CUniqueFd m_master;
    CUniqueFd m_slave;
    std::string m_slaveName;
    std::filesystem::path m_link;
};
