/*
 * Reads the popup limit as decimal seconds and returns it in milliseconds.
 */
#include "engine/windows/WindowSettings.h"

#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"

#include <algorithm>
#include <climits>
#include <cstdint>

int CWindowSettings::PopupLimitMs()
{
    char text[CConfigStore::kRawCallerSize] = {};
    CConfigStore::ReadConfigRawToZero("POPUP", text, sizeof(text));
    // The upper bound keeps the product within int: 2147483 s becomes 2147483000 ms.
    const std::int64_t seconds = std::clamp<std::int64_t>(CConfigConversions::Decimal(text), 0, INT_MAX / 1000);
    return static_cast<int>(seconds * 1000);
}
