/*
 * Reads the eight raw request settings from the store in one set read, then derives the reader,
 * pad and host ports, the pad and touch flags and the no-signature amount from those buffers.
 */
#include "agent/RequestSettings.h"

#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"

#include <cstring>

bool CRequestSettings::Read()
{
    const CConfigStore::SRawValue values[] = {
        {"IP", ip}, {"SNETPORT", snetport}, {"SICPADYN", sicpadyn}, {"TERMID", termId},
        {"STOUCHSIGN", stouchsign}, {"NOCVM", nocvm}, {"SPORT1", sport1}, {"SPORT2", sport2},
    };
    // Zeroing first makes a value the store leaves unwritten read as an empty string.
    for (const auto& v : values)
        std::memset(v.out, 0, kSize);
    const bool read = CConfigStore::ReadConfigRawSet(values);
    // The derived values are computed even when the read failed, so they then come from empty
    // buffers.
    readerPort = CConfigConversions::PortNumberSkippingPrefix(sport1);
    padPort = CConfigConversions::PortNumberSkippingPrefix(sport2);
    hostPort = static_cast<int>(CConfigConversions::Decimal(snetport));
    padFlag[0] = CConfigConversions::PadFlag(sicpadyn);
    touchFlag = CConfigConversions::TouchFlag(stouchsign, 0);
    noSignatureAmount = CConfigConversions::NoSignatureAmount(nocvm);
    return read;
}
