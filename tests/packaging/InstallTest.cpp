// The terminal as it is installed: into a prefix from the build (cmake --install), where the
// installed agent finds its engine and libraries by itself and answers a POS, and as the
// Debian package, whose listing and control data are checked.
#include "platform/Tcp.h"
#include "platform/UniqueFd.h"

#include "support/ProgramRun.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A command's standard output (its standard error goes to the test's); "" when it failed.
std::string Output(const std::string& command)
{
    std::string out;
    // popen runs the command through the shell, so callers can use pipes, as the package test does
    // with tar.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        out.append(buffer, n);
    // A non-zero exit status throws away the collected output, so a failing command looks exactly
    // like one that printed nothing.
    return ::pclose(pipe) == 0 ? out : "";
}

// Paths relative to the install prefix; the same list is checked below the temporary prefix after
// cmake --install and below ./usr/ in the package listing, so each installed file needs adding
// here once.
const std::vector<std::string> kInstalledFiles = {
    "bin/RivarUVEro",
    "bin/readersim",
    "bin/hostsim",
    "bin/poscli",
    "bin/sigtool",
    "bin/printercap",
    "bin/manualtrade",
    "lib/rivaruvero/libRoderOZ.so",
    "lib/rivaruvero/librz_platform.so",
    "lib/rivaruvero/librz_wire.so",
    "lib/rivaruvero/librz_config.so",
    "share/icons/hicolor/128x128/apps/rivaruvero.png",
    "share/applications/rivaruvero.desktop",
    "share/rivaruvero/readersim/scenario-sale.json",
};

TEST(Install, TheInstalledAgentFindsItsLibrariesAndAnswersAPos)
{
    CTempDir installed("rzinstall");
    // RZ_BINARY_DIR must be a string literal, as it is joined to its neighbours by
    // adjacent-literal concatenation, while the command name is wrapped in std::string first.
    const std::string install =
        std::string(RZ_CMAKE_COMMAND) + " --install " RZ_BINARY_DIR " --prefix " + installed.Path().string();
    // An empty string from a failed install also fails this check, and nothing below runs without
    // an install.
    ASSERT_NE(Output(install).find("Installing"), std::string::npos) << install;
    for (const std::string& file : kInstalledFiles)
        EXPECT_TRUE(fs::exists(installed.Path() / file)) << file;
    const std::string program = (installed.Path() / "bin/RivarUVEro").string();
    const std::string autostart = CProgramRun::ReadFile(installed.Path() / "etc/xdg/autostart/rivaruvero.desktop");
    // The autostart entry must name the binary by its absolute installed path, the one inside the
    // temporary prefix.
    EXPECT_NE(autostart.find("Exec=" + program + "\n"), std::string::npos) << autostart;
    // The dynamic section must carry a run path relative to the binary's own folder; the agent
    // below is started without LD_LIBRARY_PATH, so it depends on this.
    EXPECT_NE(Output("readelf -d " + program).find("[$ORIGIN/../lib/rivaruvero]"), std::string::npos);

    // Started from the install alone: no build folder on the library path.
    CTempPrefix prefix;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("LD_LIBRARY_PATH");
    // The agent writes its output to a file in the temporary prefix; a port of 0 or less counts as
    // no start.
    CProgramRun agent({program}, prefix.Path() / "agent.txt");
    const int port = agent.AwaitPort();
    ASSERT_GT(port, 0) << agent.Output();
    // The process's memory map lists the shared objects really loaded: the engine library must
    // come from the install, and no path may start with the build folder.
    const std::string maps = CProgramRun::ReadFile("/proc/" + std::to_string(agent.Pid()) + "/maps");
    EXPECT_NE(maps.find((installed.Path() / "lib/rivaruvero/libRoderOZ.so").string()), std::string::npos);
    EXPECT_EQ(maps.find(RZ_BINARY_DIR "/"), std::string::npos) << "a library of the build was loaded";

    // The installed poscli, not the build's, talks to the running agent on its port; its output
    // must hold Answer and [91].
    const std::string reply =
        Output(installed.Path().string() + "/bin/poscli --port " + std::to_string(port) + " C2");
    EXPECT_NE(reply.find("Answer"), std::string::npos) << "the installed poscli got no answer";
    EXPECT_NE(reply.find("[91]"), std::string::npos) << reply;
}

TEST(Install, TheDebianPackageHoldsTheTerminalAndNamesItsDependencies)
{
#ifdef RZ_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer build is not packaged";
#endif
    // command -v exits non-zero when dpkg-deb is absent, which Output turns into an empty string.
    if (Output("command -v dpkg-deb").empty())
        GTEST_SKIP() << "no dpkg-deb";
    CTempDir out("rzpackage");
    // cpack reads the build's CPackConfig.cmake but writes the package into the temporary folder
    // given by -B.
    const std::string made = Output(std::string(RZ_CPACK_COMMAND) + " -G DEB -B " + out.Path().string() +
                                    " --config " RZ_BINARY_DIR "/CPackConfig.cmake");
    ASSERT_NE(made.find("generated"), std::string::npos) << made;
    std::string package;
    for (const auto& entry : fs::directory_iterator(out.Path()))
        if (entry.path().extension() == ".deb")
            package = entry.path().string();
    ASSERT_FALSE(package.empty());
    // rfind starting at position 0 is a prefix test: it gives 0 only when the file name begins
    // with the package name and version.
    EXPECT_EQ(fs::path(package).filename().string().rfind("rivaruvero_1.0.0.9_", 0), 0u) << package;

    const std::string listing = Output("dpkg-deb -c " + package);
    // dpkg-deb -c lists entries as ./usr/...; the leading space and trailing newline make each
    // search match a whole listed path.
    for (const std::string& file : kInstalledFiles)
        EXPECT_NE(listing.find(" ./usr/" + file + "\n"), std::string::npos) << file;
    EXPECT_NE(listing.find(" ./etc/xdg/autostart/rivaruvero.desktop\n"), std::string::npos);
    // No entry may sit under /usr/local/, which is cmake's default install prefix.
    EXPECT_EQ(listing.find("/usr/local/"), std::string::npos);

    // Depends is read as one field and searched by substring, so version constraints next to each
    // package name do not matter.
    const std::string depends = Output("dpkg-deb -f " + package + " Depends");
    for (const char* runtime : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libsqlite3-0", "libssl3"})
        EXPECT_NE(depends.find(runtime), std::string::npos) << runtime << " in " << depends;
    // The autostart entry must be listed as a conffile, which makes dpkg keep local edits to it
    // across upgrades.
    EXPECT_NE(Output("dpkg-deb -I " + package + " conffiles").find("/etc/xdg/autostart/rivaruvero.desktop"),
              std::string::npos);
    // tar -xO writes the one extracted member to standard output, so the desktop entry is read
    // without unpacking the package.
    const std::string entry =
        Output("dpkg-deb --fsys-tarfile " + package + " | tar -xO ./usr/share/applications/rivaruvero.desktop");
    // Inside the package the menu entry must point at the binary's packaged location under
    // /usr/bin.
    EXPECT_NE(entry.find("Exec=/usr/bin/RivarUVEro\n"), std::string::npos) << entry;
}

}  // namespace
