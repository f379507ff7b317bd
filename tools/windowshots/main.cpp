// windowshots: shows the engine's customer windows one after the other, each against the
// simulated reader in this process, and saves a picture of each as NAME.png. Run it on a
// display with the fonts the windows use (scripts/window-screenshots.sh runs it under
// xvfb-run with the Nanum fonts).
#include "config/ConfigStore.h"
#include "tools/readersim/ReaderSimScenarioParser.h"
#include "tools/readersim/ReaderSimThread.h"
#include "tools/windowshots/WindowShot.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPort = 1;
constexpr int kSettleMs = 500;        // the window is up and painted
constexpr int kReadyLimitMs = 10000;  // bound of the wait for what a window is to show

std::vector<SWindowShot>& Shots = CWindowShots::All();

int Usage()
{
    std::cerr << "usage: windowshots [--out DIR] [--list] [NAME...] | --grab-screen FILE [--region X,Y,W,H]\n";
    return 2;
}

// Grabs the window the running routine shows, then cancels it.
bool Shoot(const SWindowShot& shot, const fs::path& file)
{
    CReaderSimThread reader;
    if (!shot.readerScenario.empty()) {
        CReaderSimScenario scenario = CReaderSimScenario::Default();
        std::string error;
        if (!CReaderSimScenarioParser::Parse(shot.readerScenario, scenario, error) || !reader.Start(kPort, scenario, error)) {
            std::cerr << shot.name << ": " << error << "\n";
            return false;
        }
    }
    bool saved = false;
    bool shown = false;
    bool prepared = false;
    QPointer<QDialog> seen;
    QElapsedTimer up;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        if (dialog != seen) {
            seen = dialog;
            shown = true;
            up.start();
        }
        if (up.elapsed() < kSettleMs)
            return;
        if (!prepared && shot.prepare)
            shot.prepare(*dialog);
        prepared = true;
        const bool ready = !shot.ready || shot.ready(*dialog);
        if (!ready && up.elapsed() < kSettleMs + kReadyLimitMs)
            return;
        if (ready) {
            saved = dialog->grab().save(QString::fromStdString(file.string()), "PNG");
            if (!saved)
                std::cerr << shot.name << ": cannot write " << file.string() << "\n";
        } else {
            std::cerr << shot.name << ": the window did not show what its picture is for\n";
        }
        poll.stop();
        dialog->reject();
    });
    poll.start();
    shot.show(kPort);
    poll.stop();
    if (!shown)
        std::cerr << shot.name << ": the window was not shown\n";
    return saved;
}

// The whole screen as it is (windows of other programs, open menus and the notification
// area included), for pictures a window of this driver cannot take.
int GrabScreen(int argc, char** argv, const std::string& file, const int (&region)[4])
{
    QApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr
        || !screen->grabWindow(0, region[0], region[1], region[2], region[3]).save(QString::fromStdString(file), "PNG")) {
        std::cerr << "windowshots: cannot grab the screen into " << file << "\n";
        return 1;
    }
    std::cout << file << "\tthe screen\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    fs::path out = "build/screenshots";
    std::vector<std::string> names;
    bool list = false;
    std::string screenFile;
    int region[4] = {0, 0, -1, -1};  // x, y, width, height; -1: to the screen's edge
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--grab-screen" && i + 1 < argc)
            screenFile = argv[++i];
        else if (arg == "--region" && i + 1 < argc && std::sscanf(argv[++i], "%d,%d,%d,%d", &region[0], &region[1], &region[2], &region[3]) == 4)
            continue;
        else if (arg == "--list")
            list = true;
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else
            names.push_back(arg);
    }
    if (list) {
        for (const SWindowShot& shot : Shots)
            std::cout << shot.name << "\t" << shot.description << "\n";
        return 0;
    }

    if (!screenFile.empty())
        return GrabScreen(argc, argv, screenFile, region);

    // A prefix of its own: the simulated reader's port and the settings never touch the user's.
    std::string prefix = (fs::temp_directory_path() / "windowshots.XXXXXX").string();
    if (::mkdtemp(prefix.data()) == nullptr) {
        std::cerr << "windowshots: no temporary directory\n";
        return 1;
    }
    ::setenv("RIVARUVERO_PREFIX", prefix.c_str(), 1);
    QApplication app(argc, argv);
    // No window closes by itself before its picture.
    CConfigStore::WriteProfileString("CONFIG", "POPUP", "30");
    CConfigStore::WriteProfileString("CONFIG", "AUTOSIGN", "30");

    std::error_code ec;
    fs::create_directories(out, ec);
    int failed = 0;
    for (const SWindowShot& shot : Shots) {
        if (!names.empty() && std::find(names.begin(), names.end(), shot.name) == names.end())
            continue;
        const fs::path file = out / (shot.name + ".png");
        if (Shoot(shot, file))
            std::cout << file.string() << "\t" << shot.description << "\n";
        else
            ++failed;
    }
    for (const std::string& name : names)
        if (std::none_of(Shots.begin(), Shots.end(), [&](const SWindowShot& s) { return s.name == name; })) {
            std::cerr << "windowshots: no window named " << name << "\n";
            ++failed;
        }
    fs::remove_all(prefix, ec);
    return failed == 0 ? 0 : 1;
}
