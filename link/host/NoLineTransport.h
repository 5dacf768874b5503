// The line of a port type that has none (the settings file may name any
// number): it opens at once with an empty status text and stays open until
// closed, its sends and receipts fail, and it awaits and offers nothing. The
// host uses it like any line, with no case of its own.
#pragma once

#include "HostTrace.h"
#include "LinkTransport.h"

class TNoLineTransport : public ILinkTransport {
public:
    bool Open(QString& statusText) override {
        statusText.clear();
        open_ = true;
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool SendPacket(TLinkPacket&) override { return Refused("packet"); }
    bool SendReceipt(const TLinkPacket&) override { return Refused("receipt"); }
    TTransportAbilities Abilities() const override { return {}; }
    std::optional<bool> CarrierDetect() override { return std::nullopt; }

private:
    static bool Refused(const char* sending) {
        qCDebug(lcHost) << sending << "refused: the port type has no line";
        return false;
    }

    bool open_ = false;
};
