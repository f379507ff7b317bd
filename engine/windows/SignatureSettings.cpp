/*
 * Reads the five signature settings in one call to the config store into fixed buffers and turns
 * the numeric ones into ints. It also holds the two rules the windows apply: the second-screen
 * test against one CP949 text, and the conversion from seconds to a timer interval.
 */
#include "engine/windows/SignatureSettings.h"

#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"
#include "platform/Cp949.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

namespace {

constexpr int kShortestTimerMs = 10;

int Number(const char* text)
{
    // The Decimal value is clamped into int range, so an oversized number becomes INT_MAX or
    // INT_MIN rather than wrapping.
    return static_cast<int>(std::clamp<std::int64_t>(CConfigConversions::Decimal(text), INT_MIN, INT_MAX));
}

} // namespace

bool SSignatureSettings::UsesSecondScreen() const
{
    // Built once on first use; every later call compares against the same CP949 text.
    static const std::string notUsed = CCp949::FromUtf8("사용안함");
    return dualMonitor != notUsed;
}

int SSignatureSettings::TimerMs(int seconds)
{
    // Computed in 64 bits so large second counts do not overflow. Example: 0 gives 10 ms, 5 gives
    // 5000 ms, -3 gives 10 ms, and 3000000 gives INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{seconds} * 1000, kShortestTimerMs, INT_MAX));
}

SSignatureSettings SSignatureSettings::Read()
{
    // Zero-initialised buffers, so a value that is never written reads as an empty text.
    std::array<std::array<char, CConfigStore::kRawCallerSize>, 5> texts{};
    const CConfigStore::SRawValue values[] = {
        {"POPUP", texts[0].data()},  {"AUTOSIGN", texts[1].data()}, {"XPOINT", texts[2].data()},
        {"YPOINT", texts[3].data()}, {"SDUALMONITOR", texts[4].data()},
    };
    CConfigStore::ReadConfigRawSet(values); // a store that cannot be read leaves every text empty

    SSignatureSettings settings;
    settings.popupSeconds = Number(texts[0].data());
    settings.autoSignSeconds = Number(texts[1].data());
    settings.touchWidth = Number(texts[2].data());
    settings.touchHeight = Number(texts[3].data());
    // Copied up to the first zero byte of the buffer.
    settings.dualMonitor = texts[4].data();
    return settings;
}
