#pragma once
#include <cstdint>

// The settings the request server reads afresh for every POS request, and the values
// derived from them. Each value is read raw into a zeroed 1025-byte buffer; all eight
// are read together, from one committed state and with one bounded wait for a lock.
struct CRequestSettings {
    static constexpr int kSize = 1025;

    char ip[kSize] = {};
    char snetport[kSize] = {};
    char sicpadyn[kSize] = {};
    char termId[kSize] = {};
    char stouchsign[kSize] = {};
    char nocvm[kSize] = {};
    char sport1[kSize] = {};
    char sport2[kSize] = {};

    int readerPort = 0;
    int padPort = 0;
    int hostPort = 0;
    char padFlag[2] = {' ', '\0'};
    int touchFlag = 0;
    std::int32_t noSignatureAmount = 0;

    // False when the store could not be read: every value then reads empty, as a missing
    // one does, and the store has reported why.
    bool Read();
};
