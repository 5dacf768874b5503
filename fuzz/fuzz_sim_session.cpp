// The simulator's link session fed what a peer may send: raw chunks cut
// anywhere, and (so that random input gets past the frame check) request
// frames built from the input with a valid check, among them file blocks
// that the controller model stores in a temporary folder. The first byte
// picks a fault the simulated controller commits on every answer.
#include "SimSession.h"

#include "messages/WireStream.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const char* const kFaults[] = {"badCrc",    "wrongRoute",    "wrongRequestNo", "outOfOrder",
                               "duplicate", "oversizeFrame", "shortFrame",     "junk",
                               "dribble",   "linkError",     "closeMidAnswer", "silence"};

// Names a program might send, and names that must never reach the folder.
const char* const kFileNames[] = {"KW.JAD.upd", "KW.JAR.upd", "a", "../escape", ".hidden", "a/b", "", "-x"};

TScenario ScenarioFor(uint8_t selector, const QString& fileStore) {
    QString error;
    TScenario scenario = *TScenario::FromJson({}, error);
    scenario.link.packetData = 1 + selector % 40;
    const size_t fault = selector % (std::size(kFaults) + 1);
    if (fault < std::size(kFaults)) {
        const QJsonArray plan{QJsonObject{{"fault", kFaults[fault]}, {"times", -1}}};
        scenario.faults = *TFaultPlan::FromJson(plan, error);
    }
    scenario.controller = QJsonObject{};
    scenario.fileStore = fileStore;
    return scenario;
}

// A file-block request (2/0, password 0) of the chunk: a name from the list,
// the Append flag and the rest as the block's bytes.
TBytes FileBlockRequest(const TBytes& chunk) {
    TWireWriter request;
    for (const uint8_t byte : {2, 0, 0, 0, 0, 0})
        request.AddByte(byte);
    request.AddString(QString::fromLatin1(kFileNames[chunk[0] % std::size(kFileNames)]));
    request.AddDWord(uint32_t(chunk.size() - 2));
    request.AddBoolean(chunk[1] & 1);
    request.AddBytes(chunk.data() + 2, chunk.size() - 2);
    return request.TakeBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir store;
    if (size == 0)
        return 0;
    TScenario scenario = ScenarioFor(data[0], store.path());
    QString note;
    TSimLog log;
    const auto controller = MakeSimController(scenario, note, &log);
    TSimSession session(scenario.station, scenario.link, *controller, scenario.faults, log);
    size_t at = 1;
    while (at < size) {
        // A chunk: a head byte (bit 7: build a frame, bit 6 with it: of a
        // file block; the other bits: length), then its bytes.
        const uint8_t head = data[at++];
        const size_t length = std::min<size_t>(head & 0x3F, size - at);
        TBytes chunk(data + at, data + at + length);
        at += length;
        if ((head & 0xC0) == 0xC0 && chunk.size() >= 2) {
            // One whole request in one packet, so that the model stores it.
            const int requestNumbers = framing::kLastRequestNo - framing::kFirstRequestNo + 1;
            const auto requestNo = static_cast<uint8_t>(framing::kFirstRequestNo + chunk[0] % requestNumbers);
            chunk = BuildRequestFrame(scenario.station.address, requestNo, framing::PacketCode(1, true),
                                      framing::NetIdByte(scenario.station.netId), FileBlockRequest(chunk),
                                      scenario.station.type);
        } else if ((head & 0x80) && chunk.size() >= 2) {
            const TBytes payload(chunk.begin() + 2, chunk.end());
            chunk = BuildRequestFrame(scenario.station.address, chunk[0], chunk[1],
                                      framing::NetIdByte(scenario.station.netId), payload, scenario.station.type);
        }
        session.Receive(chunk, static_cast<qint64>(at));
    }
    // Nothing ever left the folder.
    if (QFileInfo::exists(store.path() + QStringLiteral("/../escape")))
        std::abort();
    return 0;
}
