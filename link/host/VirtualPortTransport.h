// Port types 1 and 2: the virtual port as pipe client or pipe server. It
// opens without waiting for the peer; a send finds the peer there or waits
// for it, serving events, up to kPeerWaitMs. Records are logged whole, sent
// and received. A received frame gets its route bytes from the record; what
// becomes of receipts is VirtualPortReceipts below.
#pragma once

#include "LinkTransport.h"
#include "PortSettings.h"
#include "VirtualPort.h"

#include <memory>

// The whole receipt rule of the virtual port, by the role of this end.
// - The client's far end sends no receipts, so none is awaited; it wants one
//   for every frame: the host's receipt goes out as a record of its own
//   (Last 1, the port's Reserve). A data record that no exchange takes is
//   still answered, with the receipt echo: TVirtualPort sends the record it
//   sent last again, marked as a receipt.
// - The server's far end delivers or fails by itself: its receipt is awaited
//   once, as long as all repeats together (ChooseReceiptWait, which
//   "CommTicketOff" does not change), and it gets no receipts and no echo.
// - Either way a receipt record that arrives reaches the receiver as the byte
//   06, and the host sends no receipt with "CommTicketOff" on nor on a port
//   closed since its frame came (TLinkHost::TransmitTicket).
struct TVirtualPortReceipts {
    TReceiptWait Awaited = TReceiptWait::None;
    bool SendsReceipts = false;        // the host's receipts go out as records
    bool EchoesUnclaimedData = false;  // a data record no exchange takes gets the receipt echo
};
TVirtualPortReceipts VirtualPortReceipts(TVirtualPort::TRole role);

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
    const TVirtualPortReceipts receipts_;
    std::unique_ptr<TVirtualPort> port_;
    // Counts the ports opened and closed: a wait that served events learns
    // from it that its port went or was replaced meanwhile.
    uint64_t generation_ = 0;
};
