#pragma once

// The settings a maintenance operation reads afresh before it calls the engine: the host,
// the terminal ID and the three port names with the port numbers derived from them
// ("COM3" -> 3, anything else 0). Texts are read raw into zeroed buffers, so every one
// the engine gets is terminated.
struct CMaintenanceSettings {
    static constexpr int kSize = 1025;

    char ip[kSize] = {};
    char termId[kSize] = {};
    char sport1[kSize] = {};
    char sport2[kSize] = {};
    char sprintport[kSize] = {};
    int hostPort = 0;
    int readerPort = 0;
    int padPort = 0;
    int printerPort = 0;

    void Read();
};
