// A link host that hands every request message to a function and returns
// what it answers, recording the queries and the log lines.
#pragma once

#include "core/ControllerLink.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Stands in for the controller link host in tests. OpenChannel records each query with its
// station, passes the query's data to Responder and copies the bytes it returns into the answer.
// Log lines collect in Log. The selected state and password are returned as pointers to fields the
// test can read or set. The other overrides do nothing or return fixed values, so nothing is ever
// busy, aborted or closing.
class TFakeLink : public IControllerLink {
public:
    // The answer bytes for a request message, or nothing for no answer.
    using TResponder = std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&)>;

    TResponder Responder;
    // Queries[i] and Stations[i] always come from the same OpenChannel call.
    std::vector<TSimpleOrbelineQuery> Queries;
    std::vector<TStancDescription> Stations;
    QStringList Log;
    TDevicePassword Password;
    TSelectedState State;

    int OpenChannel(const TStancDescription& station, const TSimpleOrbelineQuery& query, TDataReceiv& answer) override {
        Queries.push_back(query);
        Stations.push_back(station);
        // The answer starts with one zero byte before the responder's bytes, and Result counts
        // only the responder's bytes. For a 3-byte reply, Data holds 4 bytes and Result is 3.
        answer.Data.assign(1, 0);
        // If no Responder is set, every request counts as unanswered.
        const std::optional<std::vector<uint8_t>> bytes = Responder ? Responder(query.Data) : std::nullopt;
        if (!bytes)
            return ocNoAnswer;
        answer.Data.insert(answer.Data.end(), bytes->begin(), bytes->end());
        answer.Result = static_cast<int32_t>(bytes->size());
        return ocAnswered;
    }

    TSelectedState* GetSelectedState() override { return &State; }
    bool GetBusy() override { return false; }
    void SetBusy(bool) override {}
    void SetStatusText(const QString&) override {}
    void AddLogLine(const QString& text) override { Log << text; }
    void GetErrorText(uint16_t code, QString& text) override { text = ControllerErrorText(code); }
    void SetProgress(int) override {}
    bool GetAbort() override { return false; }
    void SetAbort(bool) override {}
    bool GetClosing() override { return false; }
    void GetTimeouts(TProtocolSettings& settings) override { settings = TProtocolSettings{}; }
    TDevicePassword* GetPasswordPtr() override { return &Password; }
    bool AskPassword(bool) override { return true; }
    void GetPathCollection(TPathCollection& paths) override { paths = TPathCollection{}; }
    void SetHostEnabled(bool) override {}
    uint8_t GetPortType() override { return ptTcp; }
    TModemSettings* GetModemSettings() override { return nullptr; }
    void SetReceiver(TPacketReceiver) override {}
    bool TransmitPacket(TLinkPacket&) override { return true; }
    bool TransmitTicket(const TLinkPacket*) override { return true; }
};
