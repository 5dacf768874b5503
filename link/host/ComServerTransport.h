// Port type 3: the family's COM server, reached through its client library
// (ComServerLibrary.h). The program owns no line here: it hands each packet
// to the server for one of the server's ports and subscribes to the routes
// whose answers it wants; the server receipts the frames on its line itself,
// so nothing is sent for a receipt and none is awaited.
//
// The library may call back on a thread of its own. The callback copies the
// block and queues it to the thread that owns the transport; a block queued
// for a connection that has been closed since (closing, a reconnect after
// -103) is dropped there, so nothing from an old connection reaches an
// exchange.
#pragma once

#include "ComServerLibrary.h"
#include "LinkTransport.h"
#include "PortSettings.h"

#include <memory>
#include <optional>
#include <vector>

// The send block for a packet: its count, its data bytes, then its request
// number, packet number and last flag.
QByteArray ComServerSendBlock(const TLinkPacket& packet);
// The data bytes of a receive block (count, then the bytes), or nothing for
// a null block or a count outside 0..kMaxComServerBlock.
inline constexpr int32_t kMaxComServerBlock = 64 * 1024;
std::optional<QByteArray> ComServerBlockBytes(const uint8_t* block);
// The receive records of a block's bytes: one record for up to 256 bytes,
// records of 255 bytes and the rest for a longer block, in order.
std::vector<TLinkPacket> ComServerRecords(const QByteArray& bytes);

class TComServerTransport : public ILinkTransport {
public:
    static constexpr int kReadyWaitMs = 10000;
    static constexpr int32_t kReconnect = -103;

    // The settings are the host's own, read at every open.
    TComServerTransport(ILinkTransportHost& host, const TComServerSettings& settings);
    ~TComServerTransport() override;

    bool Open(QString& statusText) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool SendPacket(TLinkPacket& packet) override;
    bool SendReceipt(const TLinkPacket&) override { return true; }
    TTransportAbilities Abilities() const override;
    std::optional<bool> CarrierDetect() override { return std::nullopt; }
    void ExchangeEnded() override { ReleaseSubscriptions(); }
    void HungUp() override;

    // Unsubscribes every route of the list, in order, and empties it.
    void ReleaseSubscriptions();

private:
    class TInbox;

    bool Connect();
    void Disconnect();
    void WaitUntilReady();
    int32_t Send(const TLinkPacket& packet, const QByteArray& block);
    void Subscribe(const TLinkPacket& packet);
    void DropDialOutRoute();
    void Received(const QByteArray& bytes);

    ILinkTransportHost& host_;
    const TComServerSettings& settings_;
    TComServerLibrary library_;
    std::unique_ptr<TInbox> inbox_;
    bool connected_ = false;
    // The last Open succeeded and no Close came since; the connection under
    // it may be made again meanwhile (-103), and a failed reconnect leaves
    // the port open with its sends failing.
    bool open_ = false;
    std::vector<uint16_t> subscriptions_;
    int dialOutRoute_ = -1;
};
