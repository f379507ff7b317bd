#pragma once
#include <functional>
#include <string>
#include <vector>

class QDialog;

// One window the screenshot driver can show: its name (the PNG's file name), the
// simulated reader it runs against (a readersim scenario, empty when the window needs no
// reader), and the routine that shows it on `port`. The driver grabs the window once it
// is up and then cancels it. A window that shows something only after it opened (strokes
// from the pad, a signature drawn on it) says so with `prepare`, called once when it is
// up, and `ready`, which holds once it shows what its picture is for.
struct SWindowShot {
    std::string name;
    std::string description;
    std::string readerScenario;
    std::function<void(int port)> show;
    std::function<void(QDialog& window)> prepare = {};
    std::function<bool(QDialog& window)> ready = {};
};

// The shots every source file of the driver adds with a CWindowShotRegistration.
class CWindowShots {
public:
    static std::vector<SWindowShot>& All();
};

// Adds shots when the program starts: one static object per source file.
class CWindowShotRegistration {
public:
    explicit CWindowShotRegistration(std::vector<SWindowShot> shots)
    {
        for (SWindowShot& shot : shots)
            CWindowShots::All().push_back(std::move(shot));
    }
};
