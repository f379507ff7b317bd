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
    return fs::path(home != nullptr && *home != '\0' ? home : "/tmp") / ".rivaruvero";
}

fs::path CPrefix::DriveC() { return Root() / "drive_c"; }
fs::path CPrefix::DosDevices() { return Root() / "dosdevices"; }
fs::path CPrefix::RegistryDb() { return Root() / "registry.db"; }
fs::path CPrefix::Locks() { return Root() / "locks"; }

bool CPrefix::EnsureLayout()
{
    std::error_code ec;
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
