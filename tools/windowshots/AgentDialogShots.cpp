// The agent's settings dialog (locked, and with its three fields unlocked) and its
// verification inquiry, with the settings a set-up terminal has.
#include "agent/EngineCalls.h"
#include "agent/InquiryDialog.h"
#include "agent/SettingsDialog.h"
#include "config/ConfigStore.h"
#include "engine/windows/StderrPresenter.h"
#include "platform/Clock.h"
#include "platform/Cp949.h"
#include "platform/Prefix.h"
#include "tools/windowshots/WindowShot.h"

#include <QCheckBox>
#include <QTimer>

#include <filesystem>

namespace {

// The settings dialog cannot be cancelled; it is closed once the driver has its picture.
constexpr int kCloseAfterMs = 2000;

void SeedSettings()
{
    CPrefix::EnsureLayout();
    std::error_code ec;
    for (const char* port : {"com1", "com3", "com4"})
        std::filesystem::create_symlink("/dev/null", CPrefix::DosDevices() / port, ec);
    const std::pair<const char*, const char*> strings[] = {
        {"IP", "127.0.0.1"}, {"TERMID", "3148995292"}, {"AUTOSIGN", "5"}, {"POPUP", "30"},
        {"XPOINT", "800"},   {"YPOINT", "480"},        {"NOCVM", "5"},
    };
    for (const auto& [name, value] : strings)
        CConfigStore::WriteProfileString("CONFIG", name, value);
    const std::pair<const char*, int> numbers[] = {
        {"NETPORT", 9100}, {"PORT1", 1},     {"PORT2", 2},       {"PRINTPORT", 0},
        {"ICPADYN", 0},    {"TOUCHSIGN", 1}, {"DUALMONITOR", 0}, {"LNETPORT", 0},
    };
    for (const auto& [name, value] : numbers)
        CConfigStore::WriteProfileInt("CONFIG", name, value);
}

void ShowSettings(bool unlocked)
{
    SeedSettings();
    const CEngineCalls noEngine;
    CStderrPresenter presenter;  // confirms the unlock warnings
    CSettingsDialog dialog(noEngine, presenter, CClock::System());
    if (unlocked)
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            box->click();
    QTimer::singleShot(kCloseAfterMs, &dialog, [&dialog] { dialog.done(QDialog::Accepted); });
    dialog.exec();
}

const CWindowShotRegistration kShots({
    {"settings", "the agent's settings, fields locked", "", [](int) { ShowSettings(false); }},
    {"settings-unlocked", "the agent's settings with IP, PORT and TID unlocked", "", [](int) { ShowSettings(true); }},
    {"inquiry", "the verification inquiry on today's date", "",
     [](int) { CInquiryDialog(CClock::System()).exec(); }},
});

}  // namespace
