#pragma once
#include <chrono>
#include <string_view>

// How long the agent keeps an approval whose reply never reached the POS: CONFIG string
// "SRETRYWINDOW", whole minutes. Missing or not a number gives the default; "0" turns
// the keeping off. Read afresh whenever it is needed, since other processes share the store.
class CRetryWindowSetting {
public:
    static constexpr const char* kName = "SRETRYWINDOW";
    static constexpr std::chrono::minutes kDefault{10};

    static std::chrono::minutes Read();
    // The value of the setting's text (CP949 bytes, as stored).
    static std::chrono::minutes Parse(std::string_view text);
};
