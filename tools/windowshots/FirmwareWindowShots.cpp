// The firmware update's progress window: a 1000-byte image in blocks of 300, the reader
// answering the first block at once and the second only after the picture is taken.
#include "engine/host/FirmwareCipher.h"
#include "engine/host/FirmwareFile.h"
#include "engine/windows/FirmwareUpdateWindow.h"
#include "engine/windows/StderrPresenter.h"
#include "tools/windowshots/WindowShot.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string kKey = "SCREENSHOT-KEY-0";

void UpdateFirmware(int port)
{
    const std::string plain(1000, 'F');
    std::string file(plain.size(), '\0');
    CFirmwareCipher::Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                             reinterpret_cast<std::uint8_t*>(file.data()),
                             reinterpret_cast<const std::uint8_t*>(kKey.data()), kKey.size());
    std::filesystem::create_directories(CFirmwareFile::Directory());
    std::ofstream(CFirmwareFile::Path(), std::ios::binary) << file;
    CStderrPresenter presenter;
    CFirmwareUpdateWindow(presenter).UpdateReaderFirmware(port, "0100", kKey, "300");
}

const CWindowShotRegistration kShots({
    {"firmware-update", "reader firmware update, first block sent",
     R"({"faults": [{"command": "56", "from": 2, "delayMs": 2000}]})", UpdateFirmware},
});

}  // namespace
