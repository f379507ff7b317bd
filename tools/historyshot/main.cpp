// historyshot OUTDIR: writes a day's self-protection history in a private prefix with the
// engine's own history writer (passes before trades, a failure on request, a message with
// a "/"), shows the history window for that day as the operator sees it and saves it as
// OUTDIR/self-check-history.png. Run it on a display with the Korean fonts, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tools/historyshot/historyshot build/screenshots
#include "engine/flows/SelfCheckLog.h"
#include "engine/windows/SelfCheckViewer.h"
#include "engine/windows/StderrPresenter.h"
#include "platform/Cp949.h"
#include "platform/Prefix.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kSettleMs = 500; // the window is up and painted

std::time_t At(int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 7;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

void WriteHistory()
{
    using EMode = CSelfCheckLog::EMode;
    CSelfCheckLog log;
    log.UpdateTodayPath(At(9, 0, 0));
    log.Append(At(9, 0, 2), EMode::Manual, "00", "SELF CHECK OK       ");
    log.Append(At(10, 15, 40), EMode::Automatic, "00", "SELF CHECK OK       ");
    log.Append(At(13, 2, 11), EMode::Manual, "01", CCp949::FromUtf8("무결성 검증/실패"));
    log.Append(At(13, 5, 57), EMode::Automatic, "00", "SELF CHECK OK       ");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: historyshot OUTDIR\n";
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]) / "self-check-history.png";
    std::string prefix = (fs::temp_directory_path() / "historyshot.XXXXXX").string();
    if (::mkdtemp(prefix.data()) == nullptr) {
        std::cerr << "historyshot: no temporary directory\n";
        return 1;
    }
    ::setenv("RIVARUVERO_PREFIX", prefix.c_str(), 1);
    std::error_code ec;
    fs::create_directories(CPrefix::DriveC() / "Zezer", ec);
    fs::create_directories(out.parent_path(), ec);
    WriteHistory();

    QApplication app(argc, argv);
    CStderrPresenter presenter;
    CSelfCheckViewer viewer(presenter);
    bool saved = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        poll.stop();
        QTimer::singleShot(kSettleMs, dialog, [&, dialog] {
            saved = dialog->grab().save(QString::fromStdString(out.string()), "PNG");
            dialog->reject();
        });
    });
    poll.start();
    viewer.Show("20261207");
    fs::remove_all(prefix, ec);
    if (!saved) {
        std::cerr << "historyshot: the window was not shown\n";
        return 1;
    }
    std::cout << out.string() << "\n";
    return 0;
}
