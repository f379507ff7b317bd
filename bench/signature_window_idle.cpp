// CPU cost of a signature window waiting for the customer. While the pad sends nothing
// the window's stroke worker sleeps in its bounded reads and the window in its event
// loop; neither may spin. Reports, per wait of `seconds` (the window's time limit), the
// process CPU time and its share of one core ("cpu_percent"), for a silent pad and for
// a pad whose line hung up (the worker's reads then fail at once).
#include "config/ConfigStore.h"
#include "engine/flows/SignatureWindows.h"
#include "engine/windows/PadSignWindow.h"
#include "engine/windows/WindowApplication.h"
#include "support/PtyPeer.h"
#include "support/TempPrefix.h"

#include <benchmark/benchmark.h>

#include <QDialog>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <sys/resource.h>

namespace {

constexpr int kPort = 8;

double CpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// A pad that acknowledges the reset, takes the signature start by silence, then sends nothing.
std::vector<CPtyPeer::SReply> SilentPad(const CPtyPeer::Bytes& frame)
{
    if (frame.size() > 3 && frame[3] == 0xA0)
        return {{CPtyPeer::Frame(0x06)}};
    return {};
}

void BM_PadSignWindowWaiting(benchmark::State& state)
{
    const bool hangUp = state.range(1) != 0;
    CTempPrefix prefix;
    if (!CWindowApplication::Ensure()) {
        state.SkipWithError("no application object");
        return;
    }
    {
        // The first window of a process loads fonts and styles: not part of waiting.
        CPtyPeer pad(kPort, SilentPad);
        SSignatureOutputs out;
        CPadSignWindow().Run(kPort, CPadSignWindow::kBaud, "50000", out, "C:\\sign.bmp");
    }
    CConfigStore::WriteProfileString("CONFIG", "POPUP", std::to_string(state.range(0)));
    CConfigStore::WriteProfileString("CONFIG", "AUTOSIGN", "1");
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        CPtyPeer pad(kPort, SilentPad);
        QTimer hangUpSoon;
        if (hangUp) {
            hangUpSoon.setSingleShot(true);
            QObject::connect(&hangUpSoon, &QTimer::timeout, [&] { pad.HangUp(); });
        }
        SSignatureOutputs out;
        CPadSignWindow window;
        const double cpuBefore = CpuMs();
        const auto wallBefore = std::chrono::steady_clock::now();
        if (hangUp)
            hangUpSoon.start(0); // runs once the window's loop does
        const int result = window.Run(kPort, CPadSignWindow::kBaud, "50000", out, "C:\\sign.bmp");
        cpu += CpuMs() - cpuBefore;
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count();
        if (result != -5)
            state.SkipWithError("the window did not time out");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = benchmark::Counter(cpu / n);
    state.counters["wall_ms"] = benchmark::Counter(wall / n);
    state.counters["cpu_percent"] = benchmark::Counter(100.0 * cpu / wall);
}

} // namespace

BENCHMARK(BM_PadSignWindowWaiting)
    ->ArgNames({"seconds", "hung_up"})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
