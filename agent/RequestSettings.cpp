#include "agent/RequestSettings.h"

#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"

#include <cstring>

void CRequestSettings::Read()
{
    struct {
        const char* name;
        char* buffer;
    } const values[] = {
        {"IP", ip}, {"SNETPORT", snetport}, {"SICPADYN", sicpadyn}, {"TERMID", termId},
        {"STOUCHSIGN", stouchsign}, {"NOCVM", nocvm}, {"SPORT1", sport1}, {"SPORT2", sport2},
    };
    for (const auto& v : values) {
        std::memset(v.buffer, 0, kSize);
        CConfigStore::ReadConfigRaw(v.name, v.buffer);
    }
    readerPort = CConfigConversions::PortNumberSkippingPrefix(sport1);
    padPort = CConfigConversions::PortNumberSkippingPrefix(sport2);
    hostPort = static_cast<int>(CConfigConversions::Decimal(snetport));
    padFlag[0] = CConfigConversions::PadFlag(sicpadyn);
    touchFlag = CConfigConversions::TouchFlag(stouchsign, 0);
    noSignatureAmount = CConfigConversions::NoSignatureAmount(nocvm);
}
