/*
 * Reads the port settings, then the raw "SLNETPORT" text, and derives the listening port from that
 * text.
 */
#include "agent/StatusSettings.h"

#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"

#include <cstring>

void CStatusSettings::Read()
{
    ports.Read();
    std::memset(slnetport, 0, sizeof(slnetport));
    CConfigStore::ReadConfigRaw("SLNETPORT", slnetport);
    listeningPort = CConfigConversions::ListeningPort(slnetport);
}
