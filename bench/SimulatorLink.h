// The program's link host connected to a controller simulator started for
// one benchmark, over TCP on 127.0.0.1 or over a pseudo-terminal.
#pragma once

#include "../tests/host/HostTestSupport.h"
#include "../tools/tc65sim/SimProcess.h"
#include "protocol/SimpleProtocol.h"

#include <benchmark/benchmark.h>

#include <algorithm>

class TSimulatorLink {
public:
    // A simulator that cannot start skips the benchmark with the reason.
    // More arguments for the simulator follow the line's ("--baud", ...).
    TSimulatorLink(benchmark::State& state, const QByteArray& scenario, bool pty = false,
                   const QStringList& moreArguments = {}) {
        QString error;
        started_ =
            sim_.Start(TSimProcess::Program(TC65SIM_PATH),
                       (pty ? QStringList{"--pty"} : QStringList{"--tcp", "0"}) + moreArguments, scenario, error);
        if (!started_) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        host_.CreateProtocolObject().SetMaxPacketData(200);
        host_.State().ProtocolSettings = {1500, 3000, 1, 4};
        host_.State().DevicePassword = {0, true};
        UseSimulatorLine(host_, sim_.Address(), pty);
        station_.Station.Address = 0x1AAA;
        station_.Station.Typ = 10;
    }
    ~TSimulatorLink() { host_.ClosePort(); }

    bool Started() const { return started_; }
    TLinkHost& Host() { return host_; }
    ILinkEnvironment& Environment() { return env_; }
    const TSimProcess& Simulator() const { return sim_; }
    const TSelectedState& Station() const { return station_; }

private:
    TSimProcess sim_;
    TRecordingUi ui_;
    TQtLinkEnvironment env_;
    TLinkHost host_{ui_, env_};
    TSelectedState station_;
    bool started_ = false;
};

// A request of the given size (six bytes at least) that the simulator answers
// with two bytes, so that a round trip's cost is the request's.
inline TDinamicByteArray TwoByteAnswerRequest(size_t size) {
    TDinamicByteArray request(std::max<size_t>(size, 6));
    for (size_t i = 0; i < request.size(); ++i)
        request[i] = static_cast<uint8_t>(i * 7);
    request[0] = 0xAA;
    return request;
}
