#pragma once
#include "tools/readersim/ReaderSimScenario.h"

#include <string>

// Reads a scenario from its JSON form (tools/readersim/README.md) over the defaults of a
// healthy reader: every key is optional. Texts are UTF-8 in the file and CP949 on the wire;
// a key ending in "Hex" gives the bytes as hexadecimal digits instead.
class CReaderSimScenarioParser {
public:
    // False with a one-line reason in `error` when the text is not a valid scenario.
    static bool Parse(const std::string& json, CReaderSimScenario& scenario, std::string& error);
    static bool ParseFile(const std::string& path, CReaderSimScenario& scenario, std::string& error);
};
