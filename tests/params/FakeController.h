// A controller behind the fake link, in process: a parameter store that
// answers reads (0/0) and writes (0/2) and accepts the reference command
// (3/8); the link records every request message.
#pragma once

#include "../common/FakeLink.h"
#include "../common/ScriptedMessageBoxes.h"

#include "params/ParamsWindowLogic.h"

#include "messages/TC65Consts.h"
#include "messages/WireStream.h"

#include <QString>

#include <map>
#include <set>
#include <vector>

class TFakeController : public TFakeLink {
public:
    std::map<uint8_t, TParamValue> Store;
    bool RefuseWrites = false;
    QString UserwareVersion = QStringLiteral("3.9.4");

    TFakeController() {
        answer = [this](const Message& request) { return Answer(request); };
    }

    // The payloads of the requests of one kind and code.
    std::vector<Message> Payloads(uint8_t kind, uint8_t code) const {
        std::vector<Message> found;
        for (const auto& message : requests)
            if (message.size() >= 6 && message[0] == kind && message[1] == code)
                found.emplace_back(message.begin() + 6, message.end());
        return found;
    }

private:
    std::optional<Message> Answer(const Message& request) {
        const uint8_t kind = request.at(0);
        const uint8_t code = request.at(1);
        TWireReader payload(Message(request.begin() + 6, request.end()));
        TWireWriter reply;
        reply.AddByte(kind);
        reply.AddByte(code);
        if (kind == 0 && code == 0)
            AnswerRead(payload, reply);
        else if (kind == 0 && code == 2 && RefuseWrites)
            return Message{0xFF, 0, 3};
        else if (kind == 0 && code == 2)
            TakeWrite(payload);
        else if (kind == 3 && code == 8)
            reply.AddByte(0);
        else if (kind == 3)
            return std::nullopt;  // the restarts answer nothing
        return reply.Bytes();
    }

    void AnswerRead(TWireReader& payload, TWireWriter& reply) {
        while (payload.Remaining() > 0) {
            const uint8_t id = payload.ReadByte();
            if (id == piUserwareVersion) {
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

    void TakeWrite(TWireReader& payload) {
        while (payload.Remaining() > 0) {
            const uint8_t id = payload.ReadByte();
            const auto value = ReadParamValue(payload, id);
            if (!value)
                return;
            Store[id] = *value;
        }
    }
};

// The window's side of the dialogue and its message boxes, scripted; every
// question is answered Yes unless the test says otherwise.
class TScriptedUi : public TScriptedMessageBoxes, public IParamsWindowUi {
public:
    TScriptedUi() { SetUnscriptedAnswer(TMessageAnswer::Yes); }

    int Focused = -1;
    QString ReadTime;

    void FocusRow(int index) override { Focused = index; }
    void RowsChanged() override {}
    void ShowReadTime(const QString& text) override { ReadTime = text; }
};

// A link whose every request gets the same answer bytes.
inline TFakeLink FixedAnswerLink(std::vector<uint8_t> bytes) {
    TFakeLink link;
    link.answer = [bytes](const TFakeLink::Message&) { return std::optional<TFakeLink::Message>(bytes); };
    return link;
}

// The parameter ids that have rows in the window.
inline std::set<uint8_t> RowIds(const TParamsWindowLogic& logic) {
    std::set<uint8_t> ids;
    for (const auto& row : logic.Rows())
        if (!row->IsCategory())
            ids.insert(row->Id());
    return ids;
}
