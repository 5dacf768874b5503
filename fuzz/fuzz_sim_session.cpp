// The simulator's link session fed what a peer may send: raw chunks cut
// anywhere, and (so that random input gets past the frame check) request
// frames built from the input with a valid check. The first byte picks a
// fault the simulated controller commits on every answer.
#include "SimSession.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

const char* const kFaults[] = {"badCrc",    "wrongRoute",    "wrongRequestNo", "outOfOrder",
                               "duplicate", "oversizeFrame", "shortFrame",     "junk",
                               "dribble",   "linkError",     "closeMidAnswer", "silence"};

TScenario ScenarioFor(uint8_t selector) {
    QString error;
    TScenario scenario = *TScenario::FromJson({}, error);
    scenario.link.packetData = 1 + selector % 40;
    const size_t fault = selector % (std::size(kFaults) + 1);
    if (fault < std::size(kFaults)) {
        const QJsonArray plan{QJsonObject{{"fault", kFaults[fault]}, {"times", -1}}};
        scenario.faults = *TFaultPlan::FromJson(plan, error);
    }
    return scenario;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    TScenario scenario = ScenarioFor(data[0]);
    TScriptedController controller(scenario);
    TSimLog log;
    TSimSession session(scenario.station, scenario.link, controller, scenario.faults, log);
    size_t at = 1;
    while (at < size) {
        // A chunk: a head byte (bit 7: build a frame; bits 0..6: length), then its bytes.
        const uint8_t head = data[at++];
        const size_t length = std::min<size_t>(head & 0x7F, size - at);
        TBytes chunk(data + at, data + at + length);
        at += length;
        if ((head & 0x80) && chunk.size() >= 2) {
            const TBytes payload(chunk.begin() + 2, chunk.end());
            chunk =
                BuildRequestFrame(scenario.station.address, chunk[0], chunk[1], 0x80, payload, scenario.station.type);
        }
        session.Receive(chunk, static_cast<qint64>(at));
    }
    return 0;
}
