// The message layer of the controller simulator: what the simulated
// controller answers to one whole request message (the bytes the link layer
// assembled from the request packets: kind, code, password, payload).
#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct TSimAnswer {
    // The answer message; nothing means the controller stays silent.
    std::optional<std::vector<uint8_t>> message;
    // Above 0: the controller restarts after answering: it is silent for this
    // many milliseconds, then sends the device-online marker.
    int restartSilenceMs = 0;
};

class ISimController {
public:
    virtual ~ISimController() = default;
    virtual TSimAnswer HandleRequest(const std::vector<uint8_t>& request) = 0;
};

class TSimLog;

// What the simulator hands the controller model besides the scenario.
struct TSimModelSetup {
    QString fileStore;       // a folder that file blocks are written through to; empty: memory
    TSimLog* log = nullptr;  // where each stored block is logged
};

// The controller model, built from a scenario's "controller" object; nothing
// when the object does not describe a controller the model can play. Defined
// by the model's sources under controller/.
std::unique_ptr<ISimController> MakeControllerModel(const QJsonObject& controller, const TSimModelSetup& setup = {});
