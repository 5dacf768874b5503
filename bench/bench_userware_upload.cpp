// A userware package through the program's upload class and its real link
// host to the controller simulator in its own process.
//
// Paced: the simulator paces its line as a serial line (--baud): 256 KiB in
// 4096-byte blocks at 115200 baud and 32 KiB in 200-byte blocks at 9600,
// over a pseudo-terminal with receipts and over TCP without. Counters: the
// elapsed time over the line time ((bytes in + bytes out) × 12 / rate), and
// the payload over the wire bytes beside its ceiling (per packet of n data
// bytes n + ⌈n/7⌉ + 9 bytes, one receipt byte a frame, and the answer frame).
//
// Unpaced: 256 KiB over TCP beside as many 4096-byte round trips as it has
// blocks, and the longest gap between the ticks of a 5 ms timer during the
// upload (the window stays responsive).
#include "ScriptedMessageBoxes.h"
#include "SimulatorLink.h"

#include "userware/UserwareUpload.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTimer>

namespace {

enum TLineArg { kTcp = 0, kPty = 1 };
constexpr int kAnswerMessage = 2;  // a stored block is answered with kind and code only
constexpr int kFrameOverhead = 9;  // STX, route, request number, code, NetId, check, ETX
constexpr int kPacketData = 200;

TUserwarePackage Package(int jarBytes) {
    auto bytes = [](int count, int seed) {
        QByteArray data(count, '\0');
        for (int i = 0; i < count; ++i)
            data[i] = char((i * 7919 + seed) % 251);
        return data;
    };
    TUserwarePackage package;
    package.Jad = {"KW.jad", "KW.JAD", "KW.JAD.upd", bytes(180, 1)};
    package.Jar = {"KW.jar", "KW.JAR", "KW.JAR.upd", bytes(jarBytes, 2)};
    package.Version = QStringLiteral("3.10.2R2");
    package.BuildTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    return package;
}

TControllerUserware Controller(int blockSize) {
    // 3.7.x userware takes 200-byte blocks, later ones 4096.
    return {QStringLiteral("TC65i"), 2.0, blockSize == 200 ? QStringLiteral("3.7.2") : QStringLiteral("3.10.1"), 0};
}

// The wire bytes of one request or answer message of `size` bytes: its
// packets with their framing, and a receipt for each when receipts are on.
int64_t WireBytes(int64_t size, bool receipts) {
    int64_t bytes = 0;
    for (int64_t left = size; left > 0; left -= kPacketData) {
        const int64_t n = std::min<int64_t>(left, kPacketData);
        bytes += n + (n + 6) / 7 + kFrameOverhead + (receipts ? 1 : 0);
    }
    return bytes;
}

// The best payload share the protocol allows for these files and blocks.
double PayloadCeiling(const TUserwarePackage& package, int blockSize, bool receipts) {
    int64_t payload = 0;
    int64_t wire = 0;
    for (const TPackageFile* file : {&package.Jad, &package.Jar}) {
        const int64_t header = 6 + 2 + file->DeviceName.size() + 4 + 1;
        for (const TFileBlock& block : FileBlocks(file->Data.size(), blockSize)) {
            payload += block.Count;
            wire += WireBytes(header + block.Count, receipts) + WireBytes(kAnswerMessage, receipts);
        }
    }
    return double(payload) / double(wire);
}

struct TLineCount {
    int64_t in = 0;
    int64_t out = 0;
};

TLineCount CountLine(const TSimProcess& sim) {
    TLineCount count;
    for (const QJsonObject& event : sim.Log()) {
        const QString ev = event.value("ev").toString();
        const int64_t bytes = event.value("hex").toString().size() / 2;
        if (ev == QLatin1String("in"))
            count.in += bytes;
        else if (ev == QLatin1String("out"))
            count.out += bytes;
    }
    return count;
}

// The upload on one simulator run's link; the start question is answered No.
bool Upload(TSimulatorLink& link, const TUserwarePackage& package, int blockSize) {
    TScriptedMessageBoxes boxes;
    TLinkHost& host = link.Host();
    TUserwareUpload upload(host, boxes, host.State().ProtocolSettings, link.Station());
    return upload.Run(package, Controller(blockSize), [](const QString&, qint64, qint64) {});
}

// The simulator's arguments after the line's: receipts on the pseudo-terminal only.
QStringList LineArguments(bool pty, QStringList more = {}) {
    if (!pty)
        more << "--no-receipts";
    return more;
}

// Args: line, KiB, baud, block size.
void BM_PacedUpload(benchmark::State& state) {
    const bool pty = state.range(0) == kPty;
    const int jarBytes = int(state.range(1)) * 1024;
    const int baud = int(state.range(2));
    const int blockSize = int(state.range(3));
    const bool receipts = pty;
    const TUserwarePackage package = Package(jarBytes);
    for (auto _ : state) {
        TSimulatorLink link(state, R"({"controller": {}})", pty, LineArguments(pty, {"--baud", QString::number(baud)}));
        link.Host().PortSettings().ReceiptsOff = !receipts;
        if (!link.Started() || !link.Host().OpenPort())
            return;
        const TSimProcess& sim = link.Simulator();
        QElapsedTimer elapsed;
        elapsed.start();
        const bool stored = Upload(link, package, blockSize);
        const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (!stored) {
            state.SkipWithError("the upload failed");
            return;
        }
        // The end of the transfer (3/14) is the last request.
        sim.WaitForLog([](const TSimProcess::TEvents& log) {
            return std::any_of(log.begin(), log.end(), [](const QJsonObject& event) {
                return event.value("ev").toString() == QLatin1String("request") &&
                       event.value("hex").toString().startsWith(QLatin1String("030E"));
            });
        });
        const TLineCount line = CountLine(sim);
        const double lineSeconds = double(line.in + line.out) * 12.0 / baud;
        const double payload = double(package.Jad.Data.size() + package.Jar.Data.size());
        const double ceiling = PayloadCeiling(package, blockSize, receipts);
        const double share = payload / double(line.in + line.out);
        state.counters["line_s"] = lineSeconds;
        state.counters["elapsed_over_line"] = seconds / lineSeconds;
        state.counters["payload_pct"] = 100.0 * share;
        state.counters["ceiling_pct"] = 100.0 * ceiling;
        state.counters["points_below_ceiling"] = 100.0 * (ceiling - share);
    }
}

// The upload and, on the same line, as many 4096-byte round trips as it has
// blocks; a 5 ms timer ticks all along.
void BM_UnpacedUploadBesideRoundTrips(benchmark::State& state) {
    const TUserwarePackage package = Package(256 * 1024);
    const size_t blocks =
        FileBlocks(package.Jad.Data.size(), 4096).size() + FileBlocks(package.Jar.Data.size(), 4096).size();
    for (auto _ : state) {
        TSimulatorLink link(state, R"({"controller": {}})", false, LineArguments(false));
        link.Host().PortSettings().ReceiptsOff = true;
        if (!link.Started() || !link.Host().OpenPort())
            return;
        QElapsedTimer tick;
        qint64 longestGapMs = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, tick.restart()); });
        QElapsedTimer elapsed;
        elapsed.start();
        tick.start();
        timer.start(5);
        const bool stored = Upload(link, package, 4096);
        timer.stop();
        const double uploadSeconds = double(elapsed.nsecsElapsed()) / 1e9;
        if (!stored) {
            state.SkipWithError("the upload failed");
            return;
        }

        TSimpleOrbelineQuery query;
        // 0/9 with a password the model does not take: answered at once with
        // an error of three bytes, as a stored block is with two.
        query.Data.assign(4096, 0x5A);
        query.Data[0] = 0;
        query.Data[1] = 9;
        query.AnswerExpected = true;
        query.SinglePacketAnswer = true;
        elapsed.restart();
        for (size_t i = 0; i < blocks; ++i) {
            TDataReceiv answer;
            if (link.Host().OpenChannel(link.Station().Station, query, answer) != ocAnswered) {
                state.SkipWithError("a round trip got no answer");
                return;
            }
        }
        const double roundTripSeconds = double(elapsed.nsecsElapsed()) / 1e9;
        state.SetIterationTime(uploadSeconds);
        state.counters["upload_s"] = uploadSeconds;
        state.counters["round_trips_s"] = roundTripSeconds;
        state.counters["upload_over_round_trips"] = uploadSeconds / roundTripSeconds;
        state.counters["longest_tick_gap_ms"] = double(longestGapMs);
    }
}

BENCHMARK(BM_PacedUpload)
    ->ArgNames({"pty", "KiB", "baud", "block"})
    ->Args({kPty, 256, 115200, 4096})
    ->Args({kTcp, 256, 115200, 4096})
    ->Args({kPty, 32, 9600, 200})
    ->Args({kTcp, 32, 9600, 200})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_UnpacedUploadBesideRoundTrips)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
