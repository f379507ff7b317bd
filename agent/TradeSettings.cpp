/*
 * Loads the trade settings from the CONFIG section of the profile. Text and number keys are taken
 * as stored, while the no-signature amount and both serial ports are converted from their stored
 * text.
 */
#include "agent/TradeSettings.h"

#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"

void CTradeSettings::Read()
{
    const auto text = [](const char* name) { return CConfigStore::ReadProfileString("CONFIG", name); };
    const auto number = [](const char* name) { return CConfigStore::ReadProfileInt("CONFIG", name); };
    ip = text("IP");
    hostPort = number("NETPORT");
    termId = text("TERMID");
    padMode = number("ICPADYN");
    touchSign = number("TOUCHSIGN");
    noSignatureAmount = CConfigConversions::NoSignatureAmount(text("NOCVM"));
    readerPort = CConfigConversions::PortNumberFromName(text("SPORT1"));
    padPort = CConfigConversions::PortNumberFromName(text("SPORT2"));
}
