#pragma once
#include <cstdint>
#include <string>

// The settings the trade dialog reads when it opens: the host, the terminal ID, the reader
// and pad ports (from their names: "COM3" -> 3, anything else 0) and the numbers the
// credit call passes on. The multi-pad and touch-signature modes are read as the numbers
// the settings dialog stores, not as their text twins.
struct CTradeSettings {
    std::string ip;
    std::int32_t hostPort = 0;         // "NETPORT"
    std::string termId;
    std::int32_t padMode = 0;          // "ICPADYN"
    std::int32_t touchSign = 0;        // "TOUCHSIGN"
    std::int32_t noSignatureAmount = 0; // "NOCVM" times 10,000 won
    int readerPort = 0;                // "SPORT1"
    int padPort = 0;                   // "SPORT2"

    void Read();
};
