// readersim: a card reader with its customer pad on a pseudo-terminal, linked as
// $RIVARUVERO_PREFIX/dosdevices/comN. See README.md for the command line and scenarios.
#include "tools/readersim/ReaderSimPty.h"
#include "tools/readersim/ReaderSimScenarioParser.h"
#include "tools/readersim/ReaderSimulator.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Set only while Run is going, so a signal that arrives before or after it has no simulator to
// stop.
CReaderSimulator* g_simulator = nullptr;

// Handler for SIGINT, SIGTERM and SIGHUP. It only asks the simulator to stop, so Run returns and
// main still prints its frame count and exits with 0.
extern "C" void OnSignal(int)
{
    if (g_simulator != nullptr)
        g_simulator->Stop();
}

// Prints the optional error and then the usage line to stderr, and returns 2. The --help path
// ignores that value and returns 0.
int Usage(const char* error)
{
    if (error != nullptr)
        std::cerr << "readersim: " << error << "\n";
    std::cerr << "usage: readersim [--port N] [--scenario FILE] [--record FILE] [--seconds S] [--quiet]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int port = 1;
    int seconds = 0;
    bool quiet = false;
    std::string scenarioPath, recordPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as this option's value and moves i past it. At the end of argv
        // it returns null, so each option reports its own missing value.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--port") {
            const char* v = value();
            char* end = nullptr;
            const long n = v == nullptr ? -1 : std::strtol(v, &end, 10);
            // An empty value, trailing characters such as "9x", or a number outside 0 to 255 are
            // all refused. end is only read when v is not null.
            if (v == nullptr || *v == '\0' || *end != '\0' || n < 0 || n > 255)
                return Usage("--port takes a number from 0 to 255");
            port = static_cast<int>(n);
        } else if (arg == "--scenario") {
            const char* v = value();
            if (v == nullptr)
                return Usage("--scenario takes a file");
            scenarioPath = v;
        } else if (arg == "--record") {
            const char* v = value();
            if (v == nullptr)
                return Usage("--record takes a file");
            recordPath = v;
        } else if (arg == "--seconds") {
            // Strictly a number: a typing error must not turn into "run for ever".
            const char* v = value();
            char* end = nullptr;
            const long n = v == nullptr ? -1 : std::strtol(v, &end, 10);
            // The one-day bound keeps seconds * 1000 within int range for Run: 86400 * 1000 =
            // 86,400,000, which is below 2^31.
            if (v == nullptr || *v == '\0' || *end != '\0' || n < 0 || n > 24L * 3600)
                return Usage("--seconds takes a number from 0 to 86400");
            seconds = static_cast<int>(n);
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage(nullptr);
            return 0;
        } else {
            return Usage(("unknown argument " + arg).c_str());
        }
    }

    // Starts from the default scenario, and a file fills it in. A parse failure exits with 2, the
    // same status as an argument error.
    CReaderSimScenario scenario = CReaderSimScenario::Default();
    std::string error;
    if (!scenarioPath.empty() && !CReaderSimScenarioParser::ParseFile(scenarioPath, scenario, error)) {
        std::cerr << "readersim: " << scenarioPath << ": " << error << "\n";
        return 2;
    }

    CReaderSimPty pty;
    // Failures to open the port or the record file exit with 1, kept apart from argument errors,
    // which exit with 2.
    if (!pty.Open(port, error)) {
        std::cerr << "readersim: " << error << "\n";
        return 1;
    }
    CReaderSimulator simulator(pty.MasterFd(), std::move(scenario));
    if (!recordPath.empty() && !simulator.SetRecordFile(recordPath, error)) {
        std::cerr << "readersim: " << error << "\n";
        return 1;
    }
    if (!quiet)
        simulator.SetLog(&std::cout);

    g_simulator = &simulator;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
    // With SIGPIPE ignored, a write to a closed line returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    std::cout << "readersim: COM" << port << " ready at " << pty.LinkPath().string() << " -> " << pty.SlaveName()
              << (scenarioPath.empty() ? std::string(" (healthy reader, credit chip card)") : " (scenario " + scenarioPath + ")")
              << std::endl;
    simulator.Run(seconds * 1000);
    // Cleared before simulator leaves scope, so a late signal does not reach an object that is
    // gone.
    g_simulator = nullptr;
    std::cout << "readersim: stopped after " << simulator.Received().size() << " frames" << std::endl;
    return 0;
}
