// Port types 1 and 2: the virtual port as pipe client or pipe server. It
// opens without waiting for the peer; a send finds the peer there or waits
// for it, serving events, up to kPeerWaitMs. Records are logged whole, sent
// and received. A received receipt becomes the byte 06, a received frame
// gets its route bytes from the record, and a client answers a record no
// exchange takes with the receipt echo. The client's far end sends no
// receipts; the server's far end delivers or fails by itself, so its
// receipts are waited for once, as long as all repeats together.
#pragma once

#include "LinkTransport.h"
#include "PortSettings.h"
#include "VirtualPort.h"

#include <memory>

class TVirtualPortTransport : public ILinkTransport {
public:
    static constexpr int kPeerWaitMs = 11000;

    // The settings are the host's own, read at every open.
    TVirtualPortTransport(ILinkTransportHost& host, const TVirtualPortSettings& settings, TVirtualPort::TRole role);
    ~TVirtualPortTransport() override;

    bool Open(QString& statusText) override;
    void Close() override;
    // Open never fails: a pipe without its peer yet is still an open port.
    bool IsOpen() const override { return port_ != nullptr; }
    bool SendPacket(TLinkPacket& packet) override;
    bool SendReceipt(const TLinkPacket& receipt) override;
    TTransportAbilities Abilities() const override;
    std::optional<bool> CarrierDetect() override { return std::nullopt; }

    // The open port, or nullptr.
    TVirtualPort* Port() const { return port_.get(); }

private:
    bool SendRecord(const TLinkPacket& record);
    // Waits for the peer, serving events; with connectionsSeen, for a
    // connection after those.
    bool WaitForPeer(std::optional<uint64_t> connectionsSeen = std::nullopt);
    void Received(TLinkPacket& packet, bool& answer);
    void OnStatus(TVirtualPortStatus status);

    ILinkTransportHost& host_;
    const TVirtualPortSettings& settings_;
    const TVirtualPort::TRole role_;
    std::unique_ptr<TVirtualPort> port_;
    // Counts the ports opened and closed: a wait that served events learns
    // from it that its port went or was replaced meanwhile.
    uint64_t generation_ = 0;
};
