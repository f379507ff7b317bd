#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The settings store shared by the agent and the engine: registry keys and values kept
// in $PREFIX/registry.db. Every operation opens the database, does its work in one
// transaction and closes it again, waiting at most a few seconds in all for a lock held
// elsewhere. A write cut off by a crash is undone by the next operation. A missing
// database reads as empty; a damaged one is reported on stderr and never overwritten.
class CConfigStore {
public:
    // Key paths, as the system names them (without the HKCU\ root).
    static constexpr const char* kConfigKey = "Software\\RIVARUVERO\\RivarUVEro\\CONFIG";
    static constexpr const char* kDownKey = "Software\\RIVARUVERO\\RivarUVEro\\DOWN";
    static constexpr const char* kZezerKey = "Software\\ZEZER";
    static constexpr std::size_t kRawReadSize = 1024;   // the query buffer of the raw read
    static constexpr std::size_t kRawCallerSize = 1025; // the caller's buffer, ending in a zero

    enum Target { kTargetConfig = 1, kTargetDown = 2 };

    // Profile operations: section "CONFIG" or "DOWN" names the key of that name under
    // Software\RIVARUVERO\RivarUVEro. Strings are CP949 bytes.
    static std::string ReadProfileString(const std::string& section, const std::string& name);
    static std::int32_t ReadProfileInt(const std::string& section, const std::string& name);
    static bool WriteProfileString(const std::string& section, const std::string& name, const std::string& value);
    static bool WriteProfileInt(const std::string& section, const std::string& name, std::int32_t value);

    // The raw CONFIG read: the value is queried into a zeroed 1024-byte buffer and that
    // whole buffer is copied to `out` (at least 1025 bytes, ending in a zero). A missing
    // key or value leaves `out` as it was.
    static void ReadConfigRaw(const std::string& name, char* out);
    // The raw read of several CONFIG values at once, from one committed state and with
    // one wait for a lock: each named value as ReadConfigRaw reads it. False when the
    // store could not be read (locked past the wait, damaged); every buffer is then left
    // as it was. A store never written reads as empty and succeeds.
    struct SRawValue {
        const char* name;
        char* out; // at least kRawCallerSize bytes
    };
    static bool ReadConfigRawSet(std::span<const SRawValue> values);
    // The engine's copy of the raw read: copies only up to the terminating zero.
    static void ReadConfigRawToZero(const std::string& name, char* out, std::size_t outSize);

    // The engine's fixed write: exactly 20 bytes as a string value under CONFIG (1) or
    // DOWN (2), the key created when missing. 0 on success, -1 on failure.
    static int WriteFixed20(const std::string& name, const char* data20, int target);
    // The engine's key-renewal identifier: 16 bytes as string `TmlcNo` under Software\ZEZER.
    static int WriteTmlcNo(const char* data16);

    // The serial ports of the machine: the comN links of $PREFIX/dosdevices as "COMN",
    // sorted as text ("COM1", "COM10", "COM2").
    static std::vector<std::string> ListSerialPorts();

    // Generic access by full key path, for tests, tools and the engine.
    static bool ReadValue(const std::string& keyPath, const std::string& name, int type, std::string* data);
    static bool WriteValue(const std::string& keyPath, const std::string& name, int type, const std::string& data);

    static std::string SectionPath(const std::string& section);
};
