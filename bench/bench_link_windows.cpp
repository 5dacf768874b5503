// What the link's new paths cost per exchange with the controller simulator
// in its own process: a small exchange and a 4096-byte request over TCP
// with the packet log window open (hexadecimal) against closed, and the
// same exchanges through the COM-server stand-in library against direct
// TCP to the same simulator.
#include "../tests/host/HostTestSupport.h"
#include "../tools/tc65sim/SimProcess.h"
#include "ScriptedMessageBoxes.h"
#include "SimulatorLink.h"
#include "linkwindows/DebugForm.h"
#include "mainwin/MainLinkUi.h"
#include "protocol/SimpleProtocol.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// The benchmark's argument is cast straight to this enum, so the values must stay 0, 1 and 2 to
// match DenseRange(0, 2) below.
enum TPath { kTcpLogClosed = 0, kTcpLogOpen = 1, kComServer = 2 };

class TWindowLink {
public:
    TWindowLink(benchmark::State& state, TPath path) {
        QString error;
        // Port "0" lets the simulator pick a free port; the host later reads it back through
        // Address() or Port().
        if (!sim_.Start(TSimProcess::Program(TC65SIM_PATH), {"--tcp", "0"},
                        R"({"answers": [{"match": "AA", "answer": "AA00"}]})", error)) {
            state.SkipWithError(qPrintable(error));
            // started_ stays false, so Exchange returns false without touching the host.
            return;
        }
        host_.CreateProtocolObject().SetMaxPacketData(200);
        host_.State().ProtocolSettings = {1500, 3000, 1, 4};
        if (path == kComServer) {
            host_.PortSettings().PortType = TPortType::ComServer;
            host_.PortSettings().ComServer = {QStringLiteral("127.0.0.1:%1").arg(sim_.Port()), 0,
                                              QStringLiteral(STANDIN_LIBRARY)};
        } else {
            UseSimulatorLine(host_, sim_.Address(), false);
        }
        if (path == kTcpLogOpen) {
            // Only the log-open path builds the form, and it is handed to the UI as the packet
            // log.
            form_ = std::make_unique<TDebugForm>(nullptr, boxes_);
            form_->show();
            ui_.SetPacketLog(form_.get());
        }
        station_.Address = 0x1AAA;
        station_.Typ = 10;
        started_ = true;
    }
    ~TWindowLink() { host_.ClosePort(); }

    bool Exchange(const TSimpleOrbelineQuery& query) {
        TDataReceiv answer;
        return started_ && host_.OpenChannel(station_, query, answer) == ocAnswered;
    }

private:
    TSimProcess sim_;
    TCommandStates commands_;
    TScriptedMessageBoxes boxes_;
    // The UI is declared after commands_ and boxes_ because it is built from them; its password
    // callback does nothing.
    TMainLinkUi ui_{commands_, boxes_, [](TDevicePassword&) {}};
    TQtLinkEnvironment env_;
    TLinkHost host_{ui_, env_};
    std::unique_ptr<TDebugForm> form_;
    TStancDescription station_;
    bool started_ = false;
};

void RoundTrip(benchmark::State& state, const TDinamicByteArray& request) {
    TWindowLink link(state, TPath(state.range(0)));
    TSimpleOrbelineQuery query;
    query.Data = request;
    for (auto _ : state) {
        if (!link.Exchange(query)) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(request.size()));
}

void BM_SmallExchange(benchmark::State& state) { RoundTrip(state, {0x01, 0x02, 0x00, 0x00, 0x00, 0x00}); }

void BM_Request4096(benchmark::State& state) { RoundTrip(state, TwoByteAnswerRequest(4096)); }

// path: 0 TCP with the packet log closed, 1 open, 2 the COM-server stand-in.
BENCHMARK(BM_SmallExchange)->ArgName("path")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Request4096)->ArgName("path")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// QApplication rather than QCoreApplication, since the debug form is a widget; it runs offscreen
// unless a platform is already set.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
