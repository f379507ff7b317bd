#pragma once
#include <functional>
#include <string>
#include <vector>

// One window the screenshot driver can show: its name (the PNG's file name), the
// simulated reader it runs against (a readersim scenario, empty when the window needs no
// reader), and the routine that shows it on `port`. The driver grabs the window once it
// is up and then cancels it.
struct SWindowShot {
    std::string name;
    std::string description;
    std::string readerScenario;
    std::function<void(int port)> show;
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
