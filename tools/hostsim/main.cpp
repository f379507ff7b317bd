// hostsim: a stand-in for the card network's host on 127.0.0.1, for tests, the demo
// and POS integrators. See README.md in this folder.
#include "tools/hostsim/HostSimFileServer.h"
#include "tools/hostsim/HostSimRecorder.h"
#include "tools/hostsim/HostSimScenario.h"
#include "tools/hostsim/HostSimScenarioFile.h"
#include "tools/hostsim/HostSimServer.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Set only by OnSignal and read by server.Run, which stops within one poll step after it changes.
std::atomic<bool> g_stop{false};

// Only stores the flag; the server loop notices it on its next step.
void OnSignal(int) { g_stop = true; }

// Prints the help text to stdout for --help and to stderr after a bad argument.
void Usage(std::FILE* out)
{
    std::fputs("usage: hostsim [--port N] [--ftp-port N] [--scenario FILE] [--record FILE] [--connections N] [--quiet]\n"
               "\n"
               "A loopback stand-in for the card network's host. It listens on 127.0.0.1 only,\n"
               "answers every host request (download, approval, cash IC, key renewal, firmware\n"
               "information, cheque inquiry) with its fixed-length response, takes \"CTACK\\r\" and\n"
               "sends \"CTEOT\\r\". Without a scenario it approves everything (answer code 0000).\n"
               "\n"
               "  --port N         TCP port to listen on; 0 (the default) lets the system choose\n"
               "  --ftp-port N     TCP port of the file server (firmware files over FTP); 0 (the\n"
               "                   default) lets the system choose; the firmware information\n"
               "                   answers name it\n"
               "  --scenario FILE  JSON scenario: answer codes and faults per connection or trade\n"
               "                   type (format in tools/hostsim/README.md)\n"
               "  --record FILE    write every request and acknowledgement received, one line each:\n"
               "                   <connection> <request|ack|extra> <bytes as hexadecimal>\n"
               "                   (requests carry card data: delete the file after use)\n"
               "  --connections N  exit after serving N connections (default: run until killed)\n"
               "  --quiet          print only the listening line\n"
               "  --help           this text\n"
               "\n"
               "The first line printed is \"hostsim listening on 127.0.0.1:PORT\", the second\n"
               "\"hostsim file server on 127.0.0.1:PORT\". The program ends\n"
               "on SIGINT or SIGTERM, or after --connections.\n",
               out);
}

// Accepts only a whole decimal number from 0 to max. Empty text, trailing characters such as
// "80x", a negative value or a value over max fail, so "65536" fails with max 65535. On overflow
// strtol returns LONG_MAX, which exceeds every max used here.
bool NumberArg(const char* text, long max, long* out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > max)
        return false;
    *out = value;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    long port = 0;
    long connections = 0;
    long ftpPort = 0;
    std::string scenarioPath;
    std::string recordPath;
    bool quiet = false;
    // Options are read left to right; repeating an option overwrites its earlier value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last falls through to the unknown-or-incomplete
        // branch below.
        const bool hasValue = i + 1 < argc;
        // --help is honoured only when reached before a bad argument, since each error returns at
        // once.
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--port" && hasValue) {
            if (!NumberArg(argv[++i], 65535, &port)) {
                std::fprintf(stderr, "hostsim: bad port \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--ftp-port" && hasValue) {
            if (!NumberArg(argv[++i], 65535, &ftpPort)) {
                std::fprintf(stderr, "hostsim: bad file server port \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--connections" && hasValue) {
            if (!NumberArg(argv[++i], 1000000, &connections)) {
                std::fprintf(stderr, "hostsim: bad connection count \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--scenario" && hasValue) {
            scenarioPath = argv[++i];
        } else if (arg == "--record" && hasValue) {
            recordPath = argv[++i];
        } else {
            std::fprintf(stderr, "hostsim: unknown or incomplete argument \"%s\"\n\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }

    // Without --scenario a default-constructed scenario is used, which the usage text says
    // approves everything.
    CHostSimScenario scenario;
    std::string error;
    if (!scenarioPath.empty() && !CHostSimScenarioFile::Load(scenarioPath, &scenario, &error)) {
        std::fprintf(stderr, "hostsim: scenario %s: %s\n", scenarioPath.c_str(), error.c_str());
        return 2;
    }
    CHostSimRecorder recorder;
    recorder.SetQuiet(quiet);
    if (!recordPath.empty() && !recorder.OpenFile(recordPath)) {
        std::fprintf(stderr, "hostsim: cannot write %s\n", recordPath.c_str());
        return 2;
    }

    // sa_flags is left zero, so SA_RESTART is not set. A blocking call interrupted by the signal
    // returns EINTR, and the loops then recheck g_stop.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // With SIGPIPE ignored, a send to a client that has gone fails with an error instead of ending
    // the program.
    std::signal(SIGPIPE, SIG_IGN);

    CHostSimServer server(scenario, recorder);
    // port was range-checked by NumberArg, so the cast to 16 bits loses nothing.
    if (!server.Listen(static_cast<std::uint16_t>(port), &error)) {
        std::fprintf(stderr, "hostsim: cannot listen on 127.0.0.1:%ld (%s)\n", port, error.c_str());
        return 1;
    }
    // The file server uses the scenario's file settings and the same recorder as the host server.
    CHostSimFileServer files(scenario.FileServer(), recorder);
    if (!files.Listen(static_cast<std::uint16_t>(ftpPort), &error)) {
        std::fprintf(stderr, "hostsim: cannot listen on 127.0.0.1:%ld for the file server (%s)\n", ftpPort,
                     error.c_str());
        return 1;
    }
    // This must follow the file server's Listen, so the port the system chose is the one the TMS
    // answers carry.
    server.SetFileServer(files.Port());
    // Scripts read these two lines to learn the ports. The flush pushes them out at once even when
    // stdout is a pipe and therefore buffered.
    std::printf("hostsim listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.Port()));
    std::printf("hostsim file server on 127.0.0.1:%u\n", static_cast<unsigned>(files.Port()));
    std::fflush(stdout);
    std::atomic<bool> filesStop{false};
    // The file server runs on its own thread with its own stop flag, while the host server runs on
    // this thread.
    std::thread fileServing([&] { files.Run(filesStop); });
    // Returns on a signal or after --connections. Only then is the file server told to stop.
    const std::size_t served = server.Run(static_cast<std::size_t>(connections), g_stop);
    filesStop = true;
    // Joining before returning keeps files and recorder, which the thread uses, alive until it has
    // finished.
    fileServing.join();
    if (!quiet)
        std::printf("hostsim: served %zu connection(s)\n", served);
    return 0;
}
