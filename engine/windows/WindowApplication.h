#pragma once

// The application object the windows need. A process that loads the engine without one
// (a program that is not the agent, a test) gets one on the first window.
class CWindowApplication {
public:
    // False when the process has an application object that cannot show widgets.
    static bool Ensure();
};
