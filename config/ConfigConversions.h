#pragma once
#include <cstdint>
#include <string_view>

// How the string settings become the numbers and flags passed to the engine.
class CConfigConversions {
public:
    // "COM12" -> 12; any text not beginning with "COM" (empty, lower case) -> 0 (no port).
    static int PortNumberFromName(std::string_view name);
    // The request server's reading: skip the first three characters untested, then a
    // plain decimal conversion.
    static int PortNumberSkippingPrefix(std::string_view name);
    // "SLNETPORT": "01".."04" (first two characters compared) -> 10001..10004, else 0.
    static std::uint16_t ListeningPort(std::string_view slnetport);
    // "SICPADYN" (CP949): "사용안함" -> '0', "사용" -> '1', else ' '.
    static char PadFlag(std::string_view text);
    // "STOUCHSIGN": 0 or 1 by the same rule; any other text keeps `previous`.
    static int TouchFlag(std::string_view text, int previous);
    // "NOCVM" as a number times 10,000 won.
    static std::int32_t NoSignatureAmount(std::string_view nocvm);
    // A plain decimal conversion: leading blanks and a sign allowed, stops at the first
    // non-digit; saturates instead of overflowing.
    static std::int64_t Decimal(std::string_view text);
};
