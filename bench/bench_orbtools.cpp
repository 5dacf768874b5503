// liborbtools through its exports, side by side with what it stands on:
// packing, unpacking and the CRC of 223-byte records against the link's
// codec on the same bytes (the exports should cost no more than 1.1 times
// as much); copying the values of a task against a plain loop that
// allocates and copies the same records (CopyAllValues within 1.5 times);
// and values-counter calls per second on one and eight threads.
#include "FrameCodec.h"
#include "OrbToolsHost.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kRecordLength = 223;

TPacketRec SampleRecord() {
    TPacketRec packet{};
    packet.Len = kRecordLength;
    for (int i = 0; i < 256; ++i)
        packet.Data[i] = static_cast<uint8_t>(i * 131 + (i >> 3));
    return packet;
}

TPacketRec PackedRecord() {
    TPacketRec packet = SampleRecord();
    PackPacket(&packet);
    return packet;
}

// The link's codec on the record, in the exports' shape.
bool CodecPack(TPacketRec* packet) {
    int count = packet->Len;
    PackSevenBit(packet->Data, count);
    packet->Len = count;
    return true;
}

bool CodecUnpack(TPacketRec* packet) {
    int count = packet->Len;
    UnpackSevenBit(packet->Data, count);
    packet->Len = count;
    return true;
}

// Each round works on a fresh copy of the input record; the copy is part of the time.
void BM_InPlace(benchmark::State& state, bool (*routine)(TPacketRec*), TPacketRec input) {
    TPacketRec packet;
    for (auto _ : state) {
        packet = input;
        routine(&packet);
        benchmark::DoNotOptimize(packet);
    }
    state.SetBytesProcessed(state.iterations() * input.Len);
}
BENCHMARK_CAPTURE(BM_InPlace, PackPacketExport, PackPacket, SampleRecord());
BENCHMARK_CAPTURE(BM_InPlace, PackSevenBitCodec, CodecPack, SampleRecord());
BENCHMARK_CAPTURE(BM_InPlace, UnPackPacketExport, UnPackPacket, PackedRecord());
BENCHMARK_CAPTURE(BM_InPlace, UnpackSevenBitCodec, CodecUnpack, PackedRecord());

uint16_t CodecCrc(const TPacketRec* packet, uint8_t start, uint8_t count) {
    return FrameCrc(packet->Data + start, count);
}

void BM_Crc(benchmark::State& state, uint16_t (*crc)(const TPacketRec*, uint8_t, uint8_t)) {
    const TPacketRec packet = SampleRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc(&packet, 0, kRecordLength));
    state.SetBytesProcessed(state.iterations() * kRecordLength);
}
BENCHMARK_CAPTURE(BM_Crc, Calc16CrcExport, Calc16Crc);
BENCHMARK_CAPTURE(BM_Crc, FrameCrcCodec, CodecCrc);

// A task with one item of n values a minute apart, every one ready.
std::unique_ptr<TUserTask> TaskOfValues(int n) {
    auto task = std::make_unique<TUserTask>(nullptr);
    TTaskItem& item = task->Items(task->FindOrAddItem(1));
    for (int i = 0; i < n; ++i) {
        const int32_t index = item.AddValue(45000.0 + i / 1440.0);
        item.Values(index).Ready = 1;
        item.Values(index).HostData[0] = static_cast<uint8_t>(i);
    }
    return task;
}

void BM_CopyAllValues(benchmark::State& state) {
    const auto source = TaskOfValues(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TUserTask destination(nullptr);
        CopyAllValues(source.get(), &destination);
        benchmark::DoNotOptimize(destination.Items(0).Values(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyAllValues)->Arg(1440);

void BM_CopyReadyValues(benchmark::State& state) {
    const auto source = TaskOfValues(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TUserTask destination(nullptr);
        CopyReadyValues(source.get(), &destination, false);
        benchmark::DoNotOptimize(destination.Items(0).Values(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyReadyValues)->Arg(1440)->Arg(10000);

// The yardstick: a plain loop that allocates each record and copies it.
void BM_PlainCopyLoop(benchmark::State& state) {
    const auto source = TaskOfValues(static_cast<int>(state.range(0)));
    const TTaskItem& item = source->Items(0);
    for (auto _ : state) {
        std::vector<std::unique_ptr<TTaskValueRec>> copies;
        for (int32_t i = 0; i < item.Count(); ++i) {
            copies.push_back(std::make_unique<TTaskValueRec>());
            std::memcpy(copies.back().get(), &item.Values(i), sizeof(TTaskValueRec));
        }
        benchmark::DoNotOptimize(copies.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainCopyLoop)->Arg(1440)->Arg(10000);

// One AddTaskValuesCount per iteration, each thread with its own task.
void BM_ValuesCounterCalls(benchmark::State& state) {
    TUserTask task(nullptr);
    task.Data.FirstKey = static_cast<int32_t>(state.thread_index());
    task.ValuesCount = -10;
    for (auto _ : state)
        AddTaskValuesCount(1, 1, &task);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        DeleteAllValuesCount();
}
BENCHMARK(BM_ValuesCounterCalls)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
