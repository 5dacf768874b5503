// A dial-up line through tc65sim's modem on a pseudo-terminal: exchanges on
// the connected line against the same exchanges on a plain pseudo-terminal,
// and a dial and a hang-up against the waits they are made of (the pause
// before the attempt and the modem's CONNECT delay; the two guard times of
// the escape). The counter "ratio" is the measured time over that sum.
#include "SimulatorLink.h"

#include "StationFixtures.h"
#include "route/Chanels.h"
#include "route/LineDialer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kConnectDelayMs = 200;
constexpr int kAtTimeoutMs = 1000;

const QByteArray kPlainScenario = R"({"answers": [{"match": "AA", "answer": "AA00"}]})";
const QByteArray kModemScenario = R"({"answers": [{"match": "AA", "answer": "AA00"}],
                                      "modem": {"resultDelayMs": 200, "echo": false}})";

// Station 1 through route set-up over its tables, as the program reaches
// it: behind a dial-up route through the simulator's modem, or behind a
// direct route on a plain pseudo-terminal (the tables are read on every
// request either way).
class TRoutedLink {
public:
    TRoutedLink(benchmark::State& state, bool viaModem)
        : link_(state, viaModem ? kModemScenario : kPlainScenario, true,
                viaModem ? QStringList{"--modem"} : QStringList{}) {
        if (!link_.Started())
            return;
        WriteStationFixture(tables_.path(), StationFixtureFromJson(QStringLiteral(R"({
            "stations": [{"Id": 1, "Num": 1, "Name": "Первая", "Typ": 10}],
            "routes": [{"StancId": 1, "Num": %1, "Path": "1", "Telefon": "5551234", "Label": true}]})")
                                                                       .arg(viaModem ? 10 : 1)
                                                                       .toUtf8()));
        TLinkHost& host = link_.Host();
        host.State().PathCollection.ConfigDB = tables_.path();
        TModemSettings& modem = host.State().ModemSettings;
        modem.bCarrierDetect = false;
        modem.ATTimeout = kAtTimeoutMs;
        modem.RingCount = 1;
        host.SetRouteSetup(&chanels_);
        chanels_.SetDialer(&dialer_);
        host.SetModemLineCheck([this](const TLinkPacket& packet) { dialer_.CheckModemLine(packet); });
    }
    bool Started() const { return link_.Started(); }
    TLinkHost& Host() { return link_.Host(); }
    TChanelsObject& Chanels() { return chanels_; }
    TStancDescription Station() const {
        TStancDescription station;
        station.Id = 1;
        return station;
    }

private:
    TSimulatorLink link_;
    QTemporaryDir tables_;
    TChanelsObject chanels_{link_.Host()};
    TDialWindowsLogic windows_{link_.Host(), QtDialTimers()};
    TLineDialer dialer_{chanels_, link_.Host(), link_.Environment(), link_.Host().State().DialWaitDepth, windows_};
};

void Exchanges(benchmark::State& state, TLinkHost& host, const TStancDescription& station) {
    TSimpleOrbelineQuery query;
    query.Data = TwoByteAnswerRequest(size_t(state.range(0)));
    for (auto _ : state) {
        TDataReceiv answer;
        if (host.OpenChannel(station, query, answer) != ocAnswered) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(query.Data.size()));
}

void BM_PlainPty(benchmark::State& state) {
    TRoutedLink link(state, false);
    if (link.Started())
        Exchanges(state, link.Host(), link.Station());
}

void BM_ConnectedModemLine(benchmark::State& state) {
    TRoutedLink link(state, true);
    if (!link.Started())
        return;
    TSimpleOrbelineQuery first;
    first.Data = TwoByteAnswerRequest(6);
    TDataReceiv answer;
    if (link.Host().OpenChannel(link.Station(), first, answer) != ocAnswered) {
        state.SkipWithError("the line did not come up");
        return;
    }
    Exchanges(state, link.Host(), link.Station());
}

// The dial's own waits once the modem is initialised: the pause before the
// attempt and the CONNECT delay; the hang-up before it (from an idle line
// the dial hangs up first) adds its two guard times.
void BM_DialAndHangUp(benchmark::State& state) {
    TRoutedLink link(state, true);
    if (!link.Started())
        return;
    TModemSettings& modem = *link.Host().GetModemSettings();
    TStancDescription station = link.Station();
    double dialSeconds = 0, hangUpSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!link.Chanels().OpenRoute(station) || modem.ModemState != msConnected) {
            state.SkipWithError("the line did not come up");
            break;
        }
        dialSeconds += timer.nsecsElapsed() / 1e9;
        timer.restart();
        link.Chanels().CloseRoute();
        hangUpSeconds += timer.nsecsElapsed() / 1e9;
    }
    const double n = double(state.iterations());
    const double dialWaits = (2 * kAtTimeoutMs + TModemDial::kAttemptPauseMs + kConnectDelayMs) / 1000.0;
    const double hangUpWaits = 2 * kAtTimeoutMs / 1000.0;
    state.counters["dial_s"] = dialSeconds / n;
    state.counters["dial_ratio"] = dialSeconds / n / dialWaits;
    state.counters["hangup_s"] = hangUpSeconds / n;
    state.counters["hangup_ratio"] = hangUpSeconds / n / hangUpWaits;
}

BENCHMARK(BM_PlainPty)->ArgName("bytes")->Arg(6)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ConnectedModemLine)->ArgName("bytes")->Arg(6)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DialAndHangUp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
