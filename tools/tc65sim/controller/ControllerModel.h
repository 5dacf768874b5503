// The simulated controller behind the simulator's link layer: it answers
// every request kind and code the operator program sends, from a state
// loaded from the scenario's "controller" object. The simulator logs each
// request and answer (silence included) itself.
#pragma once

#include "../SimController.h"
#include "FileStore.h"

#include "asuno/AsunoRecords.h"
#include "messages/ParamValue.h"
#include "messages/TC65Requests.h"
#include "messages/WireStream.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

struct TSimEvent {
    int64_t TimeMs = 0;  // wire time: ms since 1970-01-01 on the controller's local scale
    uint32_t Code = 0;
    int64_t Arg = 0;
};

struct TSimChannel {
    QString Name;
    uint8_t Client = 0;
    bool Connected = false;
    uint32_t MinAddress = 0;
    uint32_t MaxAddress = 0;
    int64_t IncomingTraffic = 0;
    int64_t OutgoingTraffic = 0;
};

struct TSimPulse {
    uint32_t Output = 0;
    int64_t DurationMs = 0;
};

// An error answer in place of the real one, to the request of this kind and
// code that comes after `Skip` others have been answered normally.
struct TScriptedError {
    uint8_t Kind = 0;
    uint8_t Code = 0;
    uint8_t Error = 0;
    int Skip = 0;
};

class TControllerModel : public ISimController {
public:
    static constexpr int kOutputCount = 4;
    static constexpr int kContactorCount = 3;
    static constexpr int kDefaultRestartSilenceMs = 2000;

    // Anything the scenario's "controller" object leaves out keeps a
    // plausible default. The setup says where files go and where the
    // stored blocks are logged.
    explicit TControllerModel(const QJsonObject& controller, const TSimModelSetup& setup = {});

    TSimAnswer HandleRequest(const std::vector<uint8_t>& request) override;

    // How often a request of kind and code arrived that gets no answer.
    int SilentCount(uint8_t kind, uint8_t code) const;
    int RestartCount() const { return restarts_; }
    uint32_t Password() const;
    const std::map<QString, std::vector<uint8_t>>& Files() const { return files_.Files(); }
    const std::array<int, kOutputCount>& Outputs() const { return outputs_; }  // -1 never set, else the state byte
    const std::vector<TSimPulse>& Pulses() const { return pulses_; }
    const std::array<bool, kContactorCount>& Contactors() const { return contactors_; }
    const TParamValue& Param(int id) const;

private:
    // The kind and code, compared with the requests by name, and the
    // payload after the password.
    struct TRequest : TRequestCode {
        TWireReader Payload;
    };

    void Load(const QJsonObject& controller);
    void LoadParams(const QJsonObject& params);
    void LoadEvents(const QJsonObject& registers);
    void LoadChannels(const QJsonArray& channels);
    void LoadSchedule(const QJsonArray& days, const QJsonArray& corrections);

    TSimAnswer Silent(TRequestCode request);
    TSimAnswer Answer(const TRequest& request, const std::vector<uint8_t>& payload = {}) const;
    static TSimAnswer Error(uint8_t error);

    TSimAnswer Dispatch(TRequest& request);
    TSimAnswer ReadParams(TRequest& request);
    TSimAnswer WriteParams(TRequest& request);
    TSimAnswer ReadEvents(TRequest& request);
    TSimAnswer FileBlock(TRequest& request);
    TSimAnswer Command(TRequest& request);
    TSimAnswer AtCommand(TRequest& request);
    TSimAnswer Gpio(TRequest& request);
    TSimAnswer Channels(TRequest& request);
    TSimAnswer Schedule(TRequest& request);
    TSimAnswer WriteDays(TRequest& request);
    TSimAnswer WriteCorrections(TRequest& request);

    int64_t ClockMs() const;
    uint32_t InputWord() const;

    std::map<int, TParamValue> params_;
    int64_t clockOffsetMs_ = 0;
    std::array<std::vector<TSimEvent>, tc65::kRegistratorCount> registers_;
    TSimFileStore files_;
    TSimLog* log_ = nullptr;
    uint32_t inputs_ = 0;
    std::array<int, kOutputCount> outputs_;
    std::vector<TSimPulse> pulses_;
    std::array<bool, kContactorCount> contactors_{};
    std::vector<TSimChannel> channels_;
    QString stateText_;
    std::map<QString, QString> atReplies_;  // by upper-case command
    std::map<int, TAsunoDay> days_;         // by slot (TAsunoDayList::SlotIndex)
    std::vector<TCorrectionTime> corrections_;
    std::deque<TScriptedError> scriptedErrors_;
    int restartSilenceMs_ = kDefaultRestartSilenceMs;

    std::map<std::pair<uint8_t, uint8_t>, int> silentCounts_;
    int restarts_ = 0;
};
