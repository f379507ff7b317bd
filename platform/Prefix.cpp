/*
 * Derives every prefix path from Root() on each call, so a changed RIVARUVERO_PREFIX takes effect
 * at once. It maps Windows paths and COM port names onto that tree, and on a first start links the
 * machine's serial devices as com1, com2 and so on under dosdevices.
 */
#include "platform/Prefix.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

fs::path CPrefix::Root()
{
    if (const char* env = std::getenv("RIVARUVERO_PREFIX"); env != nullptr && *env != '\0')
        return fs::path(env);
    const char* home = std::getenv("HOME");
    // Without HOME the prefix falls back to /tmp/.rivaruvero.
    return fs::path(home != nullptr && *home != '\0' ? home : "/tmp") / ".rivaruvero";
}

fs::path CPrefix::DriveC() { return Root() / "drive_c"; }
fs::path CPrefix::DosDevices() { return Root() / "dosdevices"; }
fs::path CPrefix::RegistryDb() { return Root() / "registry.db"; }
fs::path CPrefix::Locks() { return Root() / "locks"; }

bool CPrefix::EnsureLayout()
{
    std::error_code ec;
    // Stops at the first directory that cannot be made; registry.db is not created here.
    for (const fs::path& dir : {DriveC(), DosDevices(), Locks()}) {
        fs::create_directories(dir, ec);
        if (ec)
            return false;
    }
    return true;
}

fs::path CPrefix::FromWindowsPath(std::string_view windowsPath)
{
    std::string rest(windowsPath);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    bool absolute = false;
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        rest.erase(0, 2);
        absolute = true;
    }
    // Leading slashes are stripped because appending an absolute path to DriveC() would replace
    // it; "C:\Zezer\x.log" becomes "Zezer/x.log" below drive_c, and "D:foo" becomes drive_c/foo.
    if (!rest.empty() && rest[0] == '/') {
        rest.erase(0, rest.find_first_not_of('/') == std::string::npos ? rest.size() : rest.find_first_not_of('/'));
        absolute = true;
    }
    return absolute ? DriveC() / rest : fs::path(rest);
}

fs::path CPrefix::FindCaseInsensitive(const fs::path& directory, std::string_view name)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    const std::string wanted = lower(std::string(name));
    std::error_code ec;
    // An unreadable directory ends the loop with ec set; otherwise the first entry that matches in
    // iteration order wins, compared byte by byte after lower-casing.
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == wanted)
            return it->path();
    }
    return directory / std::string(name);
}

fs::path CPrefix::SerialPortLink(int port)
{
    return DosDevices() / ("com" + std::to_string(port));
}

std::string CPrefix::SerialPortName(int port)
{
    // Port 9 gives "COM9", port 10 gives \\.\COM10.
    return (port <= 9 ? "COM" : "\\\\.\\COM") + std::to_string(port);
}

fs::path CPrefix::SerialPortLinkOf(std::string_view portName)
{
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    if (portName.substr(0, kDevicePrefix.size()) == kDevicePrefix)
        portName.remove_prefix(kDevicePrefix.size());
    auto isLetter = [&](std::size_t i, char upper) {
        return std::toupper(static_cast<unsigned char>(portName[i])) == upper;
    };
    constexpr std::size_t kMaxDigits = 4;
    // Accepts COM followed by one to four digits with no leading zero, so "COM3" and \\.\com12
    // map, while "COM0", "COM03" and "COM12345" give an empty path; four digits keep the port
    // within int.
    if (portName.size() < 4 || portName.size() > 3 + kMaxDigits || !isLetter(0, 'C') || !isLetter(1, 'O') ||
        !isLetter(2, 'M') || portName[3] == '0')
        return {};
    int port = 0;
    for (const char c : portName.substr(3)) {
        if (c < '0' || c > '9')
            return {};
        port = port * 10 + (c - '0');
    }
    return SerialPortLink(port);
}

int CPrefix::LinkSerialPortsOnFirstStart()
{
    std::vector<fs::path> devices;
    std::error_code ec;
    for (const char* family : {"ttyS", "ttyUSB", "ttyACM"}) {
        std::vector<fs::path> found;
        for (fs::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const std::string prefix(family);
            // Only names made of the family followed by digits alone count: ttyS0 and ttyS12 do,
            // ttyS and ttyS0a do not.
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0
                && std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                found.push_back(it->path());
        }
        // ttyS2 before ttyS10: by number within a family.
        std::sort(found.begin(), found.end(), [&](const fs::path& a, const fs::path& b) {
            const std::size_t n = std::string(family).size();
            // The digit check above makes each suffix non-empty and all digits before stoul reads
            // it.
            return std::stoul(a.filename().string().substr(n)) < std::stoul(b.filename().string().substr(n));
        });
        devices.insert(devices.end(), found.begin(), found.end());
    }
    return LinkSerialPortsOnFirstStart(devices);
}

int CPrefix::LinkSerialPortsOnFirstStart(const std::vector<fs::path>& devices)
{
    std::error_code ec;
    fs::create_directories(DosDevices(), ec);
    // Any existing entry that starts with com and is longer than three characters means a first
    // start already happened.
    for (fs::directory_iterator it(DosDevices(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 3 && name.compare(0, 3, "com") == 0)
            return 0; // not a first start
    }
    int made = 0;
    for (const fs::path& device : devices) {
        // Links are numbered from com1 in order and the first failure stops the loop, returning
        // the count made so far; devices ttyS0 and ttyUSB0 give com1, com2 and 2.
        fs::create_symlink(device, SerialPortLink(made + 1), ec);
        if (ec)
            break;
        ++made;
    }
    return made;
}
