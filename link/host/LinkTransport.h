// The seam between the link host and its lines. Each way of reaching a
// controller (serial port, TCP/IP client, virtual port, COM server) is one
// class behind ILinkTransport; the host holds one per port type, asks the
// chosen one to open, send and close, and answers the code above it from
// what that line can do (TTransportAbilities), never from which line it is.
// Received data comes back through ILinkTransportHost, the host's shared
// receive path.
#pragma once

#include "LinkHostUi.h"
#include "LinkState.h"

#include "core/ControllerLink.h"
#include "core/LinkEnvironment.h"
#include "core/LinkRecords.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the far end of a line sends back for each frame the program sends,
// and so how long the protocol waits for it.
enum class TReceiptWait {
    PerFrame,     // a receipt for every frame, waited for and repeated as the settings say
    OneLongWait,  // the line delivers or fails by itself: one send, one wait as long as all repeats together
    None,         // no receipts: the protocol waits only for the answer
};

// What a line can do. A port type without a line answers with the defaults:
// nothing is awaited and nothing is offered.
struct TTransportAbilities {
    TReceiptWait AwaitedReceipts = TReceiptWait::None;
    // The program opens it at start; other lines open on the first request.
    bool OpensAtStart = false;
    // It connects to a station's network address, so a request for a
    // station at another address needs a new connection (the host makes it).
    bool FollowsStationAddress = false;
    // It ends at the GSM module's own serial interface, so a module command
    // reaches the module even while no userware runs on it.
    bool ReachesModule = false;
    // How a telephone line is dialled through it, if one can be.
    TDialUp DialUp = TDialUp::None;

    // It may lead through a telephone line: received data is watched for a
    // broken one.
    bool CarriesDialUp() const { return DialUp != TDialUp::None; }
};

class ILinkTransport {
public:
    virtual ~ILinkTransport() = default;

    // Opens the line and gives the text the status bar shows for it. False
    // only when the line cannot be opened; the transport has then told the
    // operator why. A line that opens but is not ready yet (a connect still
    // running) counts as open: its sends fail until it is ready.
    virtual bool Open(QString& statusText) = 0;
    // Closes the line when it is open; closing a closed line does nothing.
    virtual void Close() = 0;
    // True from an Open that succeeded until Close, or until the line went
    // away by itself (it then tells the host through LineDropped). A failed
    // Open leaves the line closed. The host opens a closed line before it
    // sends on it.
    virtual bool IsOpen() const = 0;
    // Hands the packet to the line (a line may fill its defaults in); true
    // when the line took all of it.
    virtual bool SendPacket(TLinkPacket& packet) = 0;
    // Sends the receipt record the host made for a received frame (the byte
    // 06 with the frame's route and numbers); true when it was sent or when
    // this line needs none.
    virtual bool SendReceipt(const TLinkPacket& receipt) = 0;
    virtual TTransportAbilities Abilities() const = 0;
    // The carrier (receive-line-signal-detect) line; nothing when the line
    // has none.
    virtual std::optional<bool> CarrierDetect() = 0;
    // The exchange is over: a line that subscribed to answer routes for it
    // lets go of them.
    virtual void ExchangeEnded() {}
    // The telephone line was hung up: a line that listens to a dial-out
    // device stops listening.
    virtual void HungUp() {}
};

class TByteLineTransport;

// What became of a record handed to the host.
enum class TRecordFate {
    Delivered,   // the protocol's receiver took it
    LineBroken,  // it told of a broken telephone line: the running request ends
    NoReceiver,  // no exchange is running
};

// What a transport gets from the link host it serves.
class ILinkTransportHost {
public:
    virtual ~ILinkTransportHost() = default;

    // Error boxes, the raw packet log, the ready indicator.
    virtual ILinkHostUi& Ui() = 0;
    // Event-serving waits and the tick clock.
    virtual ILinkEnvironment& Environment() = 0;
    virtual const TLinkState& LinkState() const = 0;
    // Bytes read from a byte line, in arrival order: the shared receive path
    // (online marker, cutting into records, the receiver). Answers to the
    // online marker go back on the same line.
    virtual void BlockReceived(TByteLineTransport& line, const QByteArray& block) = 0;
    // A whole record read from a line that carries records (the virtual
    // port), in the receiver's form: watched for a broken telephone line,
    // then handed to the receiver.
    virtual TRecordFate RecordReceived(const TLinkPacket& packet) = 0;
    // The line went away by itself (the peer closed it, a send found it
    // gone) and counts as closed now, so the next send opens it again: bytes
    // read from it before are left with it.
    virtual void LineDropped() = 0;
    // A line of the operator's log, as IControllerLink::AddLogLine.
    virtual void AddLogLine(const QString& text) = 0;
};

// The receipt fields of the protocol's settings for a line that awaits these
// receipts; "CommTicketOff" (receiptsOff) turns per-frame receipts off.
void ChooseReceiptWait(TReceiptWait wait, bool receiptsOff, TProtocolSettings& settings);
