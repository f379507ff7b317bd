// A whole card sale above the no-signature limit through the agent program: the POS
// request, the chip card read in the card prompt, the signature on the pad, the host's
// approval and the chip's second generation, with readersim and hostsim answering at once
// (strokes without pauses, the signature confirmed as soon as the pen is lifted). The
// time is set against the floor that the terminal's own pauses and waits put on that
// path, as a ratio.
#include "agent/PosLayouts.h"
#include "platform/Tcp.h"
#include "support/SaleTerminal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

// The pauses and waits on the path, in milliseconds. On an idle line every discard of
// input waits its whole 100 ms.
//   card prompt: reader reset (discard 100, pause 200), card read request (discard 100,
//     the reader's 100 of silence that accepts it), discard after the card data (100)  600
//   pad signature: reader reset (300), signature start (discard 100, silence 100), the
//     stroke worker's first wait (300), its last event poll, which the window waits for
//     when it stops the worker (100), signature request (discard 100, pause 300)      1300
//   second generation: approval answer (discard 100)                                   100
//   host exchange, output record, signature confirmation (AUTOSIGN 0)                    0
constexpr double kFloorMs = 2000;

// The card and the signature come as soon as the reader's silence has accepted the
// command (100 ms), with a few milliseconds to spare.
constexpr const char* kScenario = R"({
  "cards": [{"kind": "credit", "delayMs": 105}],
  "signatures": [{"header": "BENCH-SIGN", "delayMs": 105, "pointDelayMs": 0,
                  "strokes": [[[20, 40], [28, 36], [36, 32], [44, 28], [52, 24], [60, 20]],
                              [[70, 20], [80, 24], [90, 28], [100, 32], [110, 36]]]}]
})";

std::string SaleRequest()
{
    const CWireLayout& layout = CPosLayouts::kApprovalRequest;
    std::string request(layout.Length(), ' ');
    for (const auto& [field, value] : {std::pair{"code", "F1"}, {"mch-data", "BENCH"}, {"entry-mode", "I"},
                                       {"installment", "00"}, {"amount", "000000060000"}})
        layout.Write(request.data(), request.size(), field, value);
    return request;
}

// One sale: true when the approval came back.
bool Sell(int fd, const std::string& request)
{
    if (CTcp::SendAll(fd, request.data(), request.size(), 1000) != request.size())
        return false;
    std::string reply;
    char buffer[1024];
    while (reply.size() < CPosLayouts::kApprovalReply.Length()) {
        const long n = CTcp::RecvSome(fd, buffer, sizeof(buffer), 60000);
        if (n <= 0)
            return false;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply.substr(61, 4) == "0000";
}

void BM_CardSaleAboveTheNoSignatureLimit(benchmark::State& state)
{
    CSaleTerminal terminal(0, kScenario);
    if (!terminal.Started()) {
        state.SkipWithError("the terminal did not start");
        return;
    }
    const int port = terminal.AgentPort();
    CUniqueFd pos = CTcp::Connect("127.0.0.1", port, 2000);
    const std::string request = SaleRequest();
    // The day's first sale runs the reader's self-check and loads the windows' fonts.
    if (!pos.Valid() || !Sell(pos.Get(), request)) {
        state.SkipWithError("the first sale failed");
        return;
    }
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!Sell(pos.Get(), request)) {
            state.SkipWithError("a sale failed");
            break;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        totalMs += elapsed.count() * 1000;
    }
    state.counters["floor_ms"] = kFloorMs;
    state.counters["ratio"] = benchmark::Counter(totalMs / kFloorMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CardSaleAboveTheNoSignatureLimit)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
