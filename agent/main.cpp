// RivarUVEro: the POS-facing agent. It serves the POS on a loopback port and calls the
// engine for every request.
#include "agent/EngineCalls.h"
#include "agent/RequestServer.h"
#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"
#include "engine/windows/QtMessagePresenter.h"
#include "platform/Prefix.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    CQtMessagePresenter windowPresenter;

    CPrefix::EnsureLayout();
    std::error_code ec;
    std::filesystem::create_directories(CPrefix::DriveC() / "Zezer", ec);
    CPrefix::LinkSerialPortsOnFirstStart();

    char slnetport[CConfigStore::kRawCallerSize] = {};
    CConfigStore::ReadConfigRaw("SLNETPORT", slnetport);
    const std::uint16_t port = CConfigConversions::ListeningPort(slnetport);

    const CEngineCalls calls = CEngineCalls::Linked();
    CRequestServer server(calls, windowPresenter);
    if (server.Start(port))
        std::printf("RivarUVEro listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    return app.exec();
}
