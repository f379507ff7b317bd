#pragma once

// The agent RivarUVEro as a program: one instance per prefix (the named mutex
// "RIVARUVERO_RUN_MUTEX"), the prefix's folders, and the status window, which starts the
// tray icon, the reader queries and the POS server. It runs until "종료" (or the end of
// the session) and returns the program's exit status.
class CPosAgentApp {
public:
    int Run(int argc, char** argv);

    // The exit status of a start refused because the agent already runs.
    static constexpr int kAlreadyRunningStatus = 1;
};
