#pragma once
#include <string_view>

// How the reader's firmware update ended; the values are the update's result codes,
// which the firmware renewal hands on to its export.
enum class EFirmwareUpdateResult : int {
    Ok = 0,             // every block acknowledged
    PortNotOpened = -1, // "Port Open Error"
    FileError = -2,     // "File Error": the firmware file missing, unreadable, empty or too large
    KeyOrDecrypt = -4,  // "File Error" for an empty key, "Decrypt Error" for a failed decryption
    BlockRefused = -5,  // a block refused or not acknowledged (or the block length unusable)
};

// Writes the fetched firmware file into the reader while the operator watches its
// progress. The flow sees only this interface; the engine's progress window is the real
// one, tests give the flow a recording one.
class CFirmwareUpdater {
public:
    virtual ~CFirmwareUpdater() = default;

    // `updateId` at most 4 characters; the first 16 bytes of `key` are the AES key;
    // `blockLength` is decimal text. The firmware file is gone afterwards, whatever the
    // result, except when the port did not open or the file could not be found.
    virtual EFirmwareUpdateResult UpdateReaderFirmware(int port, std::string_view updateId, std::string_view key,
                                                       std::string_view blockLength) = 0;
};
