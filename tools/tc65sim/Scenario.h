// A simulator run's scenario: the simulated station, the link settings, the
// fault plan and what the controller answers (scripted answers, or the
// controller model built from the "controller" object).
#pragma once

#include "FaultPlan.h"
#include "SimController.h"
#include "SimFrames.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

struct TSimStation {
    uint16_t address = 0x1AAA;  // route word the requests carry
    uint8_t netId = 0;          // requests carry it as their NetId byte
    uint8_t type = 10;          // framing::kSumCheckedStationType: requests checked with the additive sum
};

struct TSimLinkSettings {
    int packetData = 200;                // answer data bytes per packet
    bool receipts = true;                // receipt every valid request frame
    bool onlineMarkerOnConnect = false;  // greet every new client with the online marker
};

// One scripted answer: to a request beginning with `match`, answer `answer`
// (nothing: stay silent) and then restart when restartMs is above 0. The
// first `skip` matching requests pass it by; it then answers `times`
// requests (-1: all that come), so entries make sequences.
struct TScriptedAnswer {
    TBytes match;
    std::optional<TBytes> answer;
    int restartMs = 0;
    int skip = 0;
    int times = -1;
};

struct TScenario {
    TSimStation station;
    TSimLinkSettings link;
    TFaultPlan faults;
    std::vector<TScriptedAnswer> answers;
    // To a request no entry matches: the request itself (echo), a fixed
    // answer, or silence.
    enum class Fallback { Echo, Fixed, Silent } fallback = Fallback::Echo;
    TBytes fixedAnswer;
    std::optional<QJsonObject> controller;
    // The scripts of a modem or dial-out device in front of the controller
    // (ModemFront.h, DialoutFront.h); used only when the command line asks
    // for one.
    QJsonObject modem;
    QJsonObject dialout;
    // Set from the command line: the folder the controller model's files go to.
    QString fileStore;

    // An empty document gives the defaults. Error text for the first bad part.
    static std::optional<TScenario> FromJson(const QByteArray& json, QString& error);
};

// Answers what the scenario scripts; a request no entry takes goes to the
// controller behind it (the model), else to the scenario's fallback.
class TScriptedController : public ISimController {
public:
    explicit TScriptedController(const TScenario& scenario, std::unique_ptr<ISimController> behind = nullptr);
    TSimAnswer HandleRequest(const std::vector<uint8_t>& request) override;

private:
    struct TEntry {
        TScriptedAnswer script;
        int matched = 0;
    };
    // The entry that takes this request, counted; nothing when none does.
    const TScriptedAnswer* Take(const std::vector<uint8_t>& request);

    std::vector<TEntry> entries_;
    std::unique_ptr<ISimController> behind_;
    TScenario::Fallback fallback_;
    TBytes fixedAnswer_;
};

// The controller model when the scenario has a "controller" object that the
// model can play, with the scripted answers in front of it; the scripted
// answers alone otherwise (note says why). The model logs its stored file
// blocks to log.
std::unique_ptr<ISimController> MakeSimController(const TScenario& scenario, QString& note, TSimLog* log = nullptr);
