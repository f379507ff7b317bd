// The reader's firmware update of a 100-block image against the simulated reader in this
// process, which answers every block at once (offscreen window). "ratio" is the measured
// time over 100 x 200 ms plus what the frames would take on the wire at 38400 baud
// (10 bits a byte); it must stay under 1.05. The pseudo-terminal itself takes no wire
// time, so the ratio is a bound from above.
#include "engine/host/FirmwareCipher.h"
#include "engine/host/FirmwareFile.h"
#include "engine/reader/ReaderFirmwareCommands.h"
#include "engine/windows/FirmwareUpdateWindow.h"
#include "engine/windows/StderrPresenter.h"
#include "engine/windows/WindowApplication.h"
#include "tools/readersim/ReaderSimScenarioParser.h"
#include "tools/readersim/ReaderSimThread.h"

#include "support/TempPrefix.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kPort = 3;
constexpr std::size_t kBlocks = 100;
constexpr std::size_t kBlockLength = 1000;
constexpr std::size_t kImageLength = (kBlocks - 1) * kBlockLength + 500;  // 100 blocks, the last one half full
const std::string kKey = "BENCH-FIRMWARE-K";

void WriteFirmwareFile()
{
    std::string plain(kImageLength, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(i & 0xFF);
    std::string file(plain.size(), '\0');
    CFirmwareCipher::Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                             reinterpret_cast<std::uint8_t*>(file.data()),
                             reinterpret_cast<const std::uint8_t*>(kKey.data()), kKey.size());
    std::filesystem::create_directories(CFirmwareFile::Directory());
    std::ofstream(CFirmwareFile::Path(), std::ios::binary) << file;
}

void BM_FirmwareUpdate100Blocks(benchmark::State& state)
{
    CTempPrefix prefix;
    CWindowApplication::Ensure();
    CReaderSimThread reader;
    CReaderSimScenario scenario = CReaderSimScenario::Default();
    std::string error;
    if (!reader.Start(kPort, scenario, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CStderrPresenter presenter;
    CFirmwareUpdateWindow window(presenter);
    // Frame bytes per block (STX, length, code to block, ETX, check) and the ACK.
    const double wireBytes = kBlocks * (kBlockLength + CReaderFirmwareCommands::kHeadLength + 5 + 6);
    const double boundSeconds = kBlocks * 0.2 + wireBytes * 10 / 38400;
    double seconds = 0;
    for (auto _ : state) {
        WriteFirmwareFile();
        const auto start = std::chrono::steady_clock::now();
        const EFirmwareUpdateResult result =
            window.UpdateReaderFirmware(kPort, "0100", kKey, std::to_string(kBlockLength));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != EFirmwareUpdateResult::Ok)
            state.SkipWithError("the update failed");
        state.SetIterationTime(seconds);
    }
    state.counters["seconds"] = seconds;
    state.counters["bound_seconds"] = boundSeconds;
    state.counters["ratio"] = seconds / boundSeconds;
    state.counters["ratio_to_pauses_alone"] = seconds / (kBlocks * 0.2);
}

BENCHMARK(BM_FirmwareUpdate100Blocks)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
