#pragma once

// The settings the customer windows read as they open.
class CWindowSettings {
public:
    // "POPUP": how long an untouched window waits, in milliseconds. The setting holds
    // decimal seconds; missing or not a number reads as 0 (the limit expires at once), a
    // negative value as 0, and a value too large for a timer as the largest one.
    static int PopupLimitMs();
};
