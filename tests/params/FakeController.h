// A controller behind IControllerLink, in process: a parameter store that
// answers reads (0/0) and writes (0/2), accepts the reference command (3/8)
// and records every request message it got.
#pragma once

#include "params/ParamsWindowLogic.h"

#include "messages/TC65Consts.h"
#include "messages/WireStream.h"

#include <QString>

#include <map>
#include <set>
#include <vector>

class TFakeController : public IControllerLink {
public:
    std::map<uint8_t, TParamValue> Store;
    std::vector<std::vector<uint8_t>> Requests;  // kind, code, password, payload
    bool RefuseWrites = false;
    QString UserwareVersion = QStringLiteral("3.9.4");

    // The payloads of the requests of one kind and code.
    std::vector<std::vector<uint8_t>> Payloads(uint8_t kind, uint8_t code) const
    {
        std::vector<std::vector<uint8_t>> found;
        for (const auto& message : Requests)
            if (message.size() >= 6 && message[0] == kind && message[1] == code)
                found.emplace_back(message.begin() + 6, message.end());
        return found;
    }

    int OpenChannel(const TStancDescription&, const TSimpleOrbelineQuery& query, TDataReceiv& answer) override
    {
        Requests.push_back(query.Data);
        const uint8_t kind = query.Data.at(0);
        const uint8_t code = query.Data.at(1);
        TWireReader payload(std::vector<uint8_t>(query.Data.begin() + 6, query.Data.end()));
        TWireWriter reply;
        reply.AddByte(kind);
        reply.AddByte(code);
        if (kind == 0 && code == 0)
            AnswerRead(payload, reply);
        else if (kind == 0 && code == 2 && RefuseWrites)
            reply = ErrorAnswer(3);
        else if (kind == 0 && code == 2)
            TakeWrite(payload);
        else if (kind == 3 && code == 8)
            reply.AddByte(0);
        if (!query.AnswerExpected)
            return ocAnswered;
        answer.Data = {0};
        answer.Data.insert(answer.Data.end(), reply.Bytes().begin(), reply.Bytes().end());
        answer.Result = static_cast<int32_t>(reply.Bytes().size());
        return ocAnswered;
    }

    TSelectedState* GetSelectedState() override { return &state_; }
    bool GetBusy() override { return false; }
    void SetBusy(bool) override {}
    void SetStatusText(const QString&) override {}
    void AddLogLine(const QString&) override {}
    void GetErrorText(uint16_t, QString&) override {}
    void SetProgress(int) override {}
    bool GetAbort() override { return Abort; }
    void SetAbort(bool value) override { Abort = value; }
    bool GetClosing() override { return false; }
    void GetTimeouts(TProtocolSettings&) override {}
    TDevicePassword* GetPasswordPtr() override { return &Password; }
    bool AskPassword(bool) override { return true; }
    void GetPathCollection(TPathCollection&) override {}
    void SetHostEnabled(bool) override {}
    uint8_t GetPortType() override { return ptTcp; }
    TModemSettings* GetModemSettings() override { return &modem_; }
    void SetReceiver(TPacketReceiver) override {}
    bool TransmitPacket(TLinkPacket&) override { return true; }
    bool TransmitTicket(const TLinkPacket*) override { return true; }

    bool Abort = false;
    TDevicePassword Password{0x01020304, true};

private:
    static TWireWriter ErrorAnswer(uint8_t error)
    {
        TWireWriter reply;
        reply.AddByte(0xFF);
        reply.AddByte(0);
        reply.AddByte(error);
        return reply;
    }

    void AnswerRead(TWireReader& payload, TWireWriter& reply)
    {
        while (payload.Remaining() > 0) {
            const uint8_t id = payload.ReadByte();
            if (id == kParamUserwareVersion) {
                reply.AddByte(id);
                reply.AddString(UserwareVersion);
                continue;
            }
            const auto found = Store.find(id);
            if (found == Store.end())
                continue;
            reply.AddByte(id);
            WriteParamValue(reply, id, found->second);
        }
    }

    void TakeWrite(TWireReader& payload)
    {
        while (payload.Remaining() > 0) {
            const uint8_t id = payload.ReadByte();
            const auto value = ReadParamValue(payload, id);
            if (!value)
                return;
            Store[id] = *value;
        }
    }

    TSelectedState state_;
    TModemSettings modem_;
};

// The window's side of the dialogue and the message boxes, scripted.
class TScriptedUi : public IOperatorMessages, public IParamsWindowUi {
public:
    QStringList Errors;
    QStringList Infos;
    QStringList Questions;
    bool Answer = true;
    int Focused = -1;
    QString ReadTime;

    void ShowError(const QString& text) override { Errors << text; }
    void ShowInfo(const QString& text) override { Infos << text; }
    bool AskYesNo(const QString& text) override
    {
        Questions << text;
        return Answer;
    }
    void FocusRow(int index) override { Focused = index; }
    void RowsChanged() override {}
    void ShowReadTime(const QString& text) override { ReadTime = text; }
};

// A controller that gives every request the same answer bytes.
class TFixedAnswerController : public TFakeController {
public:
    explicit TFixedAnswerController(std::vector<uint8_t> answer) : answer_(std::move(answer)) {}
    int OpenChannel(const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv& reply) override
    {
        reply.Data = {0};
        reply.Data.insert(reply.Data.end(), answer_.begin(), answer_.end());
        reply.Result = static_cast<int32_t>(answer_.size());
        return ocAnswered;
    }

private:
    std::vector<uint8_t> answer_;
};

// The parameter ids that have rows in the window.
inline std::set<uint8_t> RowIds(const TParamsWindowLogic& logic)
{
    std::set<uint8_t> ids;
    for (const auto& row : logic.Rows())
        if (!row->IsCategory())
            ids.insert(logic.RowId(*row));
    return ids;
}
