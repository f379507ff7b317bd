/*
 * Fills the maintenance settings afresh from the configuration store each time Read is called.
 */
#include "agent/MaintenanceSettings.h"

#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"

#include <cstring>

void CMaintenanceSettings::Read()
{
    const CConfigStore::SRawValue values[] = {
        {"IP", ip}, {"TERMID", termId}, {"SPORT1", sport1}, {"SPORT2", sport2}, {"SPRINTPORT", sprintport},
    };
    // Zeroing first means a text shorter than an earlier read leaves no old bytes after its
    // terminator.
    for (const auto& v : values)
        std::memset(v.out, 0, kSize);
    CConfigStore::ReadConfigRawSet(values);
    hostPort = CConfigStore::ReadProfileInt("CONFIG", "NETPORT");
    readerPort = CConfigConversions::PortNumberFromName(sport1);
    padPort = CConfigConversions::PortNumberFromName(sport2);
    printerPort = CConfigConversions::PortNumberFromName(sprintport);
}
