// The self-protection history window for a day with a few checks: passes before trades,
// a failure on request, and a message with a "/" that spreads over the last columns.
#include "engine/windows/SelfCheckViewer.h"
#include "engine/windows/StderrPresenter.h"
#include "platform/Prefix.h"
#include "tools/windowshots/WindowShot.h"

#include <filesystem>
#include <fstream>

namespace {

// The day's file as the check writes it (CP949 lines ending in CR LF).
void WriteHistory()
{
    const std::filesystem::path dir = CPrefix::DriveC() / "Zezer" / "Scr";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Zezer 20261207.bin", std::ios::binary | std::ios::trunc)
        << "2026.12.07/09:00:02/\xBC\xF6\xB5\xBF/0/SELF CHECK OK       \r\n"
           "2026.12.07/10:15:40/\xC0\xDA\xB5\xBF/0/SELF CHECK OK       \r\n"
           "2026.12.07/13:02:11/\xBC\xF6\xB5\xBF/0/\xB9\xAB\xB0\xE1\xBC\xBA \xB0\xCB\xC1\xF5/\xBD\xC7\xC6\xD0\r\n"
           "2026.12.07/13:05:57/\xC0\xDA\xB5\xBF/0/SELF CHECK OK       \r\n";
}

const CWindowShotRegistration kShots({
    {"self-check-history", "self-protection history of one day", "",
     [](int) {
         WriteHistory();
         CStderrPresenter presenter;
         CSelfCheckViewer(presenter).Show("20261207");
     }},
});

}  // namespace
