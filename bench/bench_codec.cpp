// Throughput of the frame codec over 4 KiB buffers: seven-bit packing,
// unpacking and the frame CRC, the CRC side by side with the same CRC
// computed a bit at a time (the table-driven one must stay well ahead).
// Packing works in place, so each round starts from a fresh copy of the
// input; the copy is part of the measured time.
#include "BitwiseCrc16.h"
#include "FrameCodec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kBufferSize = 4096;

std::vector<uint8_t> SampleData() {
    std::vector<uint8_t> data(kBufferSize);
    for (int i = 0; i < kBufferSize; ++i)
        data[i] = static_cast<uint8_t>(i * 131 + (i >> 3));
    return data;
}

void BM_PackSevenBit(benchmark::State& state) {
    const std::vector<uint8_t> input = SampleData();
    std::vector<uint8_t> buffer(PackedLength(kBufferSize));
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), buffer.begin());
        int count = kBufferSize;
        PackSevenBit(buffer.data(), count);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kBufferSize);
}
BENCHMARK(BM_PackSevenBit);

void BM_UnpackSevenBit(benchmark::State& state) {
    std::vector<uint8_t> packed = SampleData();
    packed.resize(PackedLength(kBufferSize));
    int packedCount = kBufferSize;
    PackSevenBit(packed.data(), packedCount);
    std::vector<uint8_t> buffer(packed.size());
    for (auto _ : state) {
        std::copy(packed.begin(), packed.end(), buffer.begin());
        int count = packedCount;
        UnpackSevenBit(buffer.data(), count);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * packedCount);
}
BENCHMARK(BM_UnpackSevenBit);

void BM_Crc16(benchmark::State& state) {
    const std::vector<uint8_t> input = SampleData();
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc16(input.data(), kBufferSize));
    state.SetBytesProcessed(state.iterations() * kBufferSize);
}
BENCHMARK(BM_Crc16);

void BM_Crc16BitAtATime(benchmark::State& state) {
    const std::vector<uint8_t> input = SampleData();
    for (auto _ : state)
        benchmark::DoNotOptimize(BitwiseCrc16(input.data(), kBufferSize));
    state.SetBytesProcessed(state.iterations() * kBufferSize);
}
BENCHMARK(BM_Crc16BitAtATime);

}  // namespace

BENCHMARK_MAIN();
