// CPU cost of waiting for a reader reply. A reader that stays silent keeps the link in
// its reply wait for the full limit; the wait must sleep in poll(), not spin. Reports
// the process CPU time (user + system) spent per wait as "cpu_ms" (the
// waiting thread) and "process_cpu_ms" (with the simulated reader's thread).
#include "engine/reader/ReaderCommands.h"
#include "engine/reader/ReaderLink.h"
#include "support/PtyPeer.h"
#include "support/TempPrefix.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

double CpuMs(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Waits the full reply limit of the card-state reply (20 s) on a silent reader.
void BM_SilentReplyWait(benchmark::State& state)
{
    CTempPrefix prefix;
    CPtyPeer reader(7); // records frames, never answers
    CReaderLink link;
    if (link.Open(7, 115200) != EReaderResult::Ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const int waitMs = static_cast<int>(state.range(0));
    double thread = 0, process = 0;
    for (auto _ : state) {
        const double threadBefore = CpuMs(RUSAGE_THREAD), processBefore = CpuMs(RUSAGE_SELF);
        benchmark::DoNotOptimize(link.ReceiveExpected(0x19, waitMs));
        thread += CpuMs(RUSAGE_THREAD) - threadBefore;
        process += CpuMs(RUSAGE_SELF) - processBefore;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = benchmark::Counter(thread / n);           // the waiting thread
    state.counters["process_cpu_ms"] = benchmark::Counter(process / n);  // with the simulated reader
}

} // namespace

BENCHMARK(BM_SilentReplyWait)->Arg(CReaderCommands::kReplyWaitMs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
