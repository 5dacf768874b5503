// The one contract between the link machinery and the rest of the program.
// The link host implements it; the protocol, the route set-up, the controller
// messages and every device window reach the transports, the status bar, the
// log, the progress bar, the flags, the settings and the password through it.
#pragma once

#include "LinkRecords.h"

#include <QString>

#include <functional>

// Gets every received packet, on the main thread, in arrival order.
using TPacketReceiver = std::function<void(const TLinkPacket&)>;

// The kind of line the port settings choose. Settings files hold it as a
// number ("GlobalPortTyp"); a number none of these stands for is kept as it is
// and gives no line.
enum class TPortType : uint8_t {
    Serial = 0,
    VirtualClient = 1,
    VirtualServer = 2,
    ComServer = 3,
    Tcp = 4,
};

// Results of OpenChannel.
enum TOpenChannelResult : int {
    ocAnswered = 0,
    ocFailed = -1,
    ocAborted = -2,
    ocNoAnswer = -3,
    ocLineLost = -4,
};

// How a telephone line is dialled over the chosen line, as its transport
// tells: the dial-up procedures are picked by it, not by the port type.
enum class TDialUp : uint8_t {
    None,           // the line reaches the controller without a telephone line
    ModemOrDevice,  // a Hayes modem on the line, or the dial-out device the route names
    DialOutDevice,  // a dial-out device's framed commands, whatever the route names
    FarProgram,     // the program at the far end owns the modem: dial and hang-up records, line events back
};

class IControllerLink {
public:
    virtual ~IControllerLink() = default;

    virtual TSelectedState* GetSelectedState() = 0;
    virtual bool GetBusy() = 0;
    virtual void SetBusy(bool value) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void AddLogLine(const QString& text) = 0;
    virtual void GetErrorText(uint16_t code, QString& text) = 0;
    virtual void SetProgress(int percent) = 0;
    virtual bool GetAbort() = 0;
    virtual void SetAbort(bool value) = 0;
    virtual bool GetClosing() = 0;
    virtual void GetTimeouts(TProtocolSettings& settings) = 0;
    virtual TDevicePassword* GetPasswordPtr() = 0;
    virtual int OpenChannel(const TStancDescription& station, const TSimpleOrbelineQuery& query,
                            TDataReceiv& answer) = 0;
    virtual bool AskPassword(bool force) = 0;
    virtual void GetPathCollection(TPathCollection& paths) = 0;
    virtual void SetHostEnabled(bool value) = 0;

    // Transport operations.
    virtual TDialUp GetDialUp() = 0;
    virtual TModemSettings* GetModemSettings() = 0;
    virtual void SetReceiver(TPacketReceiver receiver) = 0;  // an empty function removes it
    virtual bool TransmitPacket(TLinkPacket& packet) = 0;
    virtual bool TransmitTicket(const TLinkPacket* packet) = 0;
};
