#pragma once
#include "agent/MaintenanceSettings.h"

#include <cstdint>

// The settings the status window loads at its start and keeps for the run: host, terminal
// ID, the three port names with their numbers, and the local listening port, read once
// (a changed "SLNETPORT" takes effect at the next start).
struct CStatusSettings {
    CMaintenanceSettings ports;
    char slnetport[CMaintenanceSettings::kSize] = {};
    std::uint16_t listeningPort = 0;  // 10001..10004, or 0: the system chooses

    void Read();
};
