#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The one directory that stands for drive C:, the registry and the COM ports:
// $RIVARUVERO_PREFIX (default ~/.rivaruvero) with drive_c/, dosdevices/, registry.db, locks/.
class CPrefix {
public:
    static std::filesystem::path Root();
    static std::filesystem::path DriveC();
    static std::filesystem::path DosDevices();
    static std::filesystem::path RegistryDb();
    static std::filesystem::path Locks();

    // Creates the prefix folders (not the files in them).
    static bool EnsureLayout();

    // "C:\Zezer\Log\x.log" -> $PREFIX/drive_c/Zezer/Log/x.log. Drive letters other than C:
    // and relative paths map below drive_c too; a relative path without a drive stays relative.
    static std::filesystem::path FromWindowsPath(std::string_view windowsPath);

    // The entry of `directory` whose name equals `name` without regard to case, or
    // directory/name when there is none (the home platform matches file names that way).
    static std::filesystem::path FindCaseInsensitive(const std::filesystem::path& directory, std::string_view name);

    // The device link of serial port `port` (3 -> $PREFIX/dosdevices/com3).
    static std::filesystem::path SerialPortLink(int port);
    // The system's name of serial port `port`: "COM3" up to 9, "\\.\COM12" from 10 on.
    static std::string SerialPortName(int port);
    // The device link of a port named as the system names it ("COM3", "\\.\COM12", the
    // letters in any case); empty for any other text.
    static std::filesystem::path SerialPortLinkOf(std::string_view portName);

    // On a first start with no comN entries: links com1, com2... to `devices` in order
    // (by default the machine's /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*). Returns how
    // many links were made; existing entries are never touched.
    static int LinkSerialPortsOnFirstStart();
    static int LinkSerialPortsOnFirstStart(const std::vector<std::filesystem::path>& devices);
};
