// The POS round trip of a "C2" request through the request server with an instant
// engine, and the CPU an idle agent uses.
#include "agent/RequestServer.h"
#include "engine/windows/StderrPresenter.h"
#include "platform/Tcp.h"
#include "support/TempPrefix.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Stands in for the engine's card-state call: it writes '0' and '1' and returns 0 at once, so the
// round trip measures only the server and the socket path.
int32_t InstantCardState(int32_t, char* state)
{
    state[0] = '0';
    state[1] = '1';
    return 0;
}

void BM_CardStateRoundTrip(benchmark::State& state)
{
    CTempPrefix prefix;
    CEngineCalls calls;
    calls.requestCardState = &InstantCardState;
    // The server thread passes its listening port through this promise. The get() below waits
    // until the server has started, and it also makes the loop pointer, set before set_value,
    // visible to this thread.
    std::promise<std::uint16_t> portPromise;
    QEventLoop* loop = nullptr;
    std::atomic<bool> ready{false};
    // The server lives on its own thread with its own event loop, as the agent's UI thread.
    std::thread serverThread([&] {
        QEventLoop eventLoop;
        CStderrPresenter presenter;
        CRequestServer server(calls, presenter);
        server.Start(0);
        loop = &eventLoop;
        ready = true;
        portPromise.set_value(server.Port());
        eventLoop.exec();
    });
    const std::uint16_t port = portPromise.get_future().get();
    CUniqueFd pos = CTcp::Connect("127.0.0.1", port, 2000);
    char reply[16];
    // Each iteration is one request and its reply: "C2" goes out, and exactly two bytes must come
    // back within 2 s; anything else ends the run with an error.
    for (auto _ : state) {
        CTcp::SendAll(pos.Get(), "C2", 2, 1000);
        if (CTcp::RecvSome(pos.Get(), reply, sizeof(reply), 2000) != 2) {
            state.SkipWithError("no reply");
            break;
        }
    }
    pos.Reset();
    // The quit is queued, so it runs on the server thread inside its own loop; the join then waits
    // for the server to be destroyed there.
    QMetaObject::invokeMethod(loop, [&] { loop->quit(); }, Qt::QueuedConnection);
    serverThread.join();
}
BENCHMARK(BM_CardStateRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Returns the process's user plus system CPU time in clock ticks, read from /proc/<pid>/stat.
long CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Reading starts after the last ')' because the parenthesized command name may contain spaces
    // or parentheses; the +2 skips ") ", so the first field read is field 3.
    std::istringstream fields(content.substr(content.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        // Fields 14 and 15 are utime and stime, and the loop stops once stime is read.
        if (i == 14) utime = std::stol(field);
        if (i == 15) { stime = std::stol(field); break; }
    }
    return utime + stime;
}

// Starts the real agent, lets it settle, then counts its CPU ticks over an idle spell.
void BM_IdleAgentCpu(benchmark::State& state)
{
    CTempPrefix prefix;
    for (auto _ : state) {
        pid_t pid = ::fork();
        // In the child, execl returns only on failure; _exit(127) then ends it without running the
        // parent's destructors or benchmark code.
        if (pid == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(RZ_BINARY_DIR "/agent/RivarUVEro", "RivarUVEro", nullptr);
            ::_exit(127);
        }
        // The first second lets the agent finish starting, so start-up work is not counted in the
        // idle spell.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long before = CpuTicks(pid);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const long after = CpuTicks(pid);
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        // Ticks become milliseconds: 3 ticks at 100 ticks a second give 30 ms over the 3 s spell.
        state.counters["idle_cpu_ms_per_3s"] = static_cast<double>(after - before) * 1000.0 / ::sysconf(_SC_CLK_TCK);
    }
}
BENCHMARK(BM_IdleAgentCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object exists before any benchmark runs, since the request server's thread
    // builds a Qt event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
