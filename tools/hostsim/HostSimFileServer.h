#pragma once
#include "platform/UniqueFd.h"
#include "tools/hostsim/HostSimFileSettings.h"
#include "tools/hostsim/HostSimRecorder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// The simulated file server: an FTP control listener on 127.0.0.1 with a passive data
// listener per "PASV", serving the encrypted firmware file on "TMS2 <file>". Sessions are
// served one at a time; every command line is recorded (kind "ftp"). Every wait is
// bounded and checks the stop flag at least five times a second.
class CHostSimFileServer {
public:
    CHostSimFileServer(const SHostSimFileSettings& settings, CHostSimRecorder& recorder);

    bool Listen(std::uint16_t port, std::string* error);
    std::uint16_t Port() const { return m_port; }

    // Serves sessions until `stop` is set. Returns the number served.
    std::size_t Run(const std::atomic<bool>& stop);

private:
    class CSession;

    const SHostSimFileSettings& m_settings;
    CHostSimRecorder& m_recorder;
    std::string m_file;  // the encrypted image
    CUniqueFd m_listen;
    std::uint16_t m_port = 0;
};
