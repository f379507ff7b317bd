#pragma once
#include <string>

// The settings the signature windows read each time they are prepared: the seconds an
// untouched window waits, the seconds after the pen is lifted until it confirms itself,
// the touch window's size in pixels and whether it goes to the second screen. Numbers
// are decimal text in the store; a missing value reads as 0 (an empty text).
struct SSignatureSettings {
    int popupSeconds = 0;      // "POPUP"
    int autoSignSeconds = 0;   // "AUTOSIGN"
    int touchWidth = 0;        // "XPOINT"
    int touchHeight = 0;       // "YPOINT"
    std::string dualMonitor;   // "SDUALMONITOR", CP949

    // Every text but "사용안함" sends the touch window to the second screen.
    bool UsesSecondScreen() const;

    // A timer's interval for a number of seconds, never below the shortest timer of the
    // window system (10 ms), so that a setting of 0 fires at once without spinning.
    static int TimerMs(int seconds);

    // Reads the five values from one state of the store.
    static SSignatureSettings Read();
};
