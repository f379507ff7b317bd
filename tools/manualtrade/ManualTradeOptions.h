#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

// manualtrade's command line: which trade button to press and what to put in the trade
// dialog's fields before (edits by their control names, list items by their position).
struct SManualTradeOptions {
    std::string button;                                      // "신용" or "현금"
    std::vector<std::pair<std::string, std::string>> edits;  // control name, text (UTF-8)
    std::vector<std::pair<std::string, int>> choices;        // list name, item position
    bool offscreen = false;

    // Nothing, with `error` set, for a command line that is not understood.
    static std::optional<SManualTradeOptions> Parse(int argc, char** argv, std::string& error);
    static const char* Usage();
};
