// Encoding a screen signature: both layouts built, all ten candidates sized, the smallest
// written. It runs once per signed trade between the pen lift and the approval request.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/host/SignatureCodec.h"
#include "host/SignatureStrokes.h"

namespace {

// Times one full encode of the same stroke image per iteration; the record has the codec's maximum
// size, so any candidate fits.
void BM_EncodeSignatureHalfHeight(benchmark::State& state)
{
    const CSignatureImage image = MakeSignatureStrokes();
    std::array<std::uint8_t, CSignatureCodec::kMaxRecordSize> record{};
    for (auto _ : state) {
        const std::size_t size = CSignatureCodec::Encode(image, /*halfHeight=*/true, record);
        benchmark::DoNotOptimize(size);
        // Handing the size and the buffer to DoNotOptimize keeps the encode and its writes from
        // being dropped as unused.
        benchmark::DoNotOptimize(record.data());
    }
}
BENCHMARK(BM_EncodeSignatureHalfHeight)->Unit(benchmark::kMicrosecond);

void BM_EncodeSignatureFullHeight(benchmark::State& state)
{
    const CSignatureImage image = MakeSignatureStrokes();
    std::array<std::uint8_t, CSignatureCodec::kMaxRecordSize> record{};
    for (auto _ : state) {
        const std::size_t size = CSignatureCodec::Encode(image, /*halfHeight=*/false, record);
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(record.data());
    }
}
BENCHMARK(BM_EncodeSignatureFullHeight)->Unit(benchmark::kMicrosecond);

void BM_DecodeSignature(benchmark::State& state)
{
    std::array<std::uint8_t, CSignatureCodec::kMaxRecordSize> record{};
    // The record is encoded once, outside the timed loop, so only decoding is measured; Decode
    // sees just the first size bytes of the buffer.
    const std::size_t size = CSignatureCodec::Encode(MakeSignatureStrokes(), true, record);
    // The same image object is filled again on every iteration.
    CSignatureImage image;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CSignatureCodec::Decode(std::span(record).first(size), image));
        benchmark::DoNotOptimize(image.Pages().data());
    }
}
BENCHMARK(BM_DecodeSignature)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
