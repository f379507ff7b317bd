// The card windows against the simulated reader in this process (offscreen):
//  - a card prompt that the reader answers at once, against the waits its path must make
//    (the discard waits before the reset and the card read and after the card data, the
//    reset's pause, the card read's quiet window, and the reader's own answer time beyond
//    that window): "ratio" must stay under 1.1;
//  - the CPU a window costs while it waits for the customer, process-wide (the window's
//    thread, its worker and the idle simulator): "cpu_percent" of one core, over 3 s.
#include "config/ConfigStore.h"
#include "engine/reader/ReaderCommands.h"
#include "engine/reader/ReaderLink.h"
#include "engine/windows/CardPromptWindow.h"
#include "engine/windows/PinEntryWindow.h"
#include "engine/windows/WindowApplication.h"
#include "tools/readersim/ReaderSimScenarioParser.h"
#include "tools/readersim/ReaderSimThread.h"

#include "support/TempPrefix.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <sys/resource.h>

namespace {

constexpr int kPort = 3;
constexpr int kAnswerDelayMs = 120;  // the reader must stay silent 100 ms to accept the card read
constexpr int kWaitMeasuredMs = 3000;

using Clock = std::chrono::steady_clock;

double CpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

bool StartReader(CReaderSimThread& reader, const std::string& json, benchmark::State& state)
{
    CReaderSimScenario scenario = CReaderSimScenario::Default();
    std::string error;
    if (CReaderSimScenarioParser::Parse(json, scenario, error) && reader.Start(kPort, scenario, error))
        return true;
    state.SkipWithError(error.c_str());
    return false;
}

void Offscreen()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CWindowApplication::Ensure();
}

void BM_CardPromptAnsweredAtOnce(benchmark::State& state)
{
    Offscreen();
    CTempPrefix prefix;
    CConfigStore::WriteProfileString("CONFIG", "POPUP", "30");
    CReaderSimThread reader;
    if (!StartReader(reader, R"({"cards": [{"kind": "credit", "delayMs": )" + std::to_string(kAnswerDelayMs) + "}]}",
                     state))
        return;
    const int mandatedMs = CReaderLink::kQuietMs          // discard before the reset
        + CReaderCommands::kCommandPauseMs                 // the reset's pause
        + CReaderLink::kQuietMs + CReaderLink::kQuietMs    // discard and quiet window of the card read
        + (kAnswerDelayMs - CReaderLink::kQuietMs)         // the reader's answer after that window
        + CReaderLink::kQuietMs;                           // discard after the card data
    CCardPromptWindow window;
    {
        SCardOutputs out;  // the first window of a process loads fonts and style: not part of the path
        window.ShowCardPrompt(kPort, "01", "50000", '0', '0', " ", out);
    }
    double totalMs = 0;
    for (auto _ : state) {
        SCardOutputs out;
        const auto started = Clock::now();
        if (window.ShowCardPrompt(kPort, "01", "50000", '0', '0', " ", out) != EWindowResult::Ok) {
            state.SkipWithError("the card prompt did not return the card");
            return;
        }
        totalMs += std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    }
    const double meanMs = totalMs / static_cast<double>(state.iterations());
    state.counters["elapsed_ms"] = meanMs;
    state.counters["mandated_ms"] = mandatedMs;
    state.counters["ratio"] = meanMs / mandatedMs;
}

// Measures the process's CPU from 200 ms after the window opened for kWaitMeasuredMs,
// then cancels the window.
template <typename FShow>
void MeasureWaitingWindow(benchmark::State& state, const std::string& readerJson, FShow show)
{
    Offscreen();
    CTempPrefix prefix;
    CConfigStore::WriteProfileString("CONFIG", "POPUP", "30");
    CReaderSimThread reader;
    if (!StartReader(reader, readerJson, state))
        return;
    double percent = 0;
    for (auto _ : state) {
        double cpuStart = 0, cpuEnd = 0;
        Clock::time_point wallStart, wallEnd;
        QTimer start, stop;
        start.setSingleShot(true);
        stop.setSingleShot(true);
        QObject::connect(&start, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() == nullptr) {
                start.start(10);  // not up yet
                return;
            }
            cpuStart = CpuMs();
            wallStart = Clock::now();
            stop.start(kWaitMeasuredMs);
        });
        QObject::connect(&stop, &QTimer::timeout, [&] {
            cpuEnd = CpuMs();
            wallEnd = Clock::now();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        start.start(200);
        show();
        percent += 100.0 * (cpuEnd - cpuStart) / std::chrono::duration<double, std::milli>(wallEnd - wallStart).count();
    }
    state.counters["cpu_percent"] = percent / static_cast<double>(state.iterations());
}

void BM_CardPromptWaitingCpu(benchmark::State& state)
{
    CCardPromptWindow window;
    MeasureWaitingWindow(state, R"({"cards": [{"replace": "silence"}]})", [&] {
        SCardOutputs out;
        window.ShowCardPrompt(kPort, "01", "50000", '0', '0', " ", out);
    });
}

void BM_PinEntryWaitingCpu(benchmark::State& state)
{
    CPinEntryWindow window;
    MeasureWaitingWindow(state, R"({"pinEntries": [{"replace": "silence"}]})", [&] {
        std::array<char, 40> pin{};
        std::size_t entered = 0;
        window.ShowPinEntry(kPort, 38400, pin, entered);
    });
}

}  // namespace

BENCHMARK(BM_CardPromptAnsweredAtOnce)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CardPromptWaitingCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PinEntryWaitingCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
