// A link that answers requests from a script instead of a controller: each
// request message (kind, code, password, payload) goes to the answer
// function, which returns the answer message or nothing for a failed
// exchange. Flags, log lines and the password prompt are recorded.
#pragma once

#include "core/ControllerLink.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TFakeLink : public IControllerLink {
public:
    using Message = std::vector<uint8_t>;
    using AnswerFunction = std::function<std::optional<Message>(const Message& request)>;

    TSelectedState selected;
    TProtocolSettings settings;
    TDevicePassword password{0x01020304, true};
    bool busy = false;
    bool abort = false;
    int abortSetCount = 0;
    bool passwordGiven = true;
    int passwordAsked = 0;
    TDialUp dialUp = TDialUp::None;
    QStringList log;
    std::vector<Message> requests;
    std::vector<TSimpleOrbelineQuery> queries;  // the whole queries, in order
    std::vector<TStancDescription> stations;    // the station of each request
    std::vector<int> attemptsSeen;              // DataAttempts of `settings` at each request
    AnswerFunction answer = [](const Message&) { return std::nullopt; };
    std::function<void()> duringRequest;  // runs while the request is "on the line"

    TSelectedState* GetSelectedState() override { return &selected; }
    bool GetBusy() override { return busy; }
    void SetBusy(bool value) override { busy = value; }
    void SetStatusText(const QString&) override {}
    void AddLogLine(const QString& text) override { log << text; }
    void GetErrorText(uint16_t code, QString& text) override { text = ControllerErrorText(code); }
    void SetProgress(int) override {}
    bool GetAbort() override { return abort; }
    void SetAbort(bool value) override {
        abort = value;
        if (value)
            ++abortSetCount;
    }
    bool GetClosing() override { return false; }
    void GetTimeouts(TProtocolSettings& out) override { out = settings; }
    TDevicePassword* GetPasswordPtr() override { return &password; }
    int OpenChannel(const TStancDescription& station, const TSimpleOrbelineQuery& query, TDataReceiv& out) override {
        requests.push_back(query.Data);
        queries.push_back(query);
        stations.push_back(station);
        attemptsSeen.push_back(settings.DataAttempts);
        busy = true;
        if (duringRequest)
            duringRequest();
        busy = false;
        const auto reply = answer(query.Data);
        out.Data.assign(1, 0);
        if (!reply) {
            out.Result = -1;
            return ocNoAnswer;
        }
        out.Data.insert(out.Data.end(), reply->begin(), reply->end());
        out.Result = int32_t(reply->size());
        return ocAnswered;
    }
    bool AskPassword(bool) override {
        ++passwordAsked;
        return passwordGiven;
    }
    void GetPathCollection(TPathCollection&) override {}
    void SetHostEnabled(bool) override {}
    TDialUp GetDialUp() override { return dialUp; }
    TModemSettings* GetModemSettings() override { return nullptr; }
    void SetReceiver(TPacketReceiver) override {}
    bool TransmitPacket(TLinkPacket&) override { return false; }
    bool TransmitTicket(const TLinkPacket*) override { return false; }
};
