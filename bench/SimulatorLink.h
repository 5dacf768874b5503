// The program's link host connected to a controller simulator started for
// one benchmark, over TCP on 127.0.0.1 or over a pseudo-terminal.
#pragma once

#include "../tests/host/HostTestSupport.h"
#include "../tools/tc65sim/SimProcess.h"
#include "protocol/SimpleProtocol.h"

#include <benchmark/benchmark.h>

class TSimulatorLink {
public:
    // A simulator that cannot start skips the benchmark with the reason.
    TSimulatorLink(benchmark::State& state, const QByteArray& scenario, bool pty = false) {
        QString error;
        started_ = sim_.Start(TSimProcess::Program(TC65SIM_PATH),
                              pty ? QStringList{"--pty"} : QStringList{"--tcp", "0"}, scenario, error);
        if (!started_) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        host_.CreateProtocolObject().SetMaxPacketData(200);
        host_.State().ProtocolSettings = {1500, 3000, 1, 4};
        host_.State().DevicePassword = {0, true};
        if (pty) {
            host_.PortSettings().PortType = ptSerial;
            host_.PortSettings().Serial.Port = sim_.Address();
        } else {
            host_.PortSettings().PortType = ptTcp;
            host_.PortSettings().Net = {QStringLiteral("127.0.0.1"), sim_.Port()};
        }
        station_.Station.Address = 0x1AAA;
        station_.Station.Typ = 10;
    }
    ~TSimulatorLink() { host_.ClosePort(); }

    bool Started() const { return started_; }
    TLinkHost& Host() { return host_; }
    const TSelectedState& Station() const { return station_; }

private:
    TSimProcess sim_;
    TRecordingUi ui_;
    TQtLinkEnvironment env_;
    TLinkHost host_{ui_, env_};
    TSelectedState station_;
    bool started_ = false;
};
