// The dial and hang-up procedures behind route set-up: a Hayes modem on the
// serial port, the program at the far end of the virtual port that owns the
// modem, and the dial-out device (on the serial port with a dial-out route,
// and always on the COM-server line); plus the line watch that notices a
// broken line while one is connected. Every wait serves events one
// millisecond at a time against the tick clock, so received bytes reach the
// receivers and the windows' cancel works meanwhile; the waits are counted in
// waitDepth, which keeps the main window from closing.
#pragma once

#include "Chanels.h"
#include "DialWindows.h"

#include "core/LinkEnvironment.h"

#include <functional>

class TLineDialer : public ILineDialer {
public:
    static constexpr int kAttemptPauseMs = 1000;
    // An init command unanswered for this many ATTimeout (and at least
    // kMinInitWaitMs) fails the dial instead of waiting for ever.
    static constexpr int kInitWaitTimeouts = 5;
    static constexpr int kMinInitWaitMs = 5000;

    TLineDialer(TChanelsObject& chanels, IControllerLink& link, ILinkEnvironment& env, int& waitDepth,
                IDialWindows& windows);

    void Dial() override;
    void HangUp() override;

    // Called by the host's receive paths with every received packet before
    // the receiver; acts only while a line is connected and sets ModemState
    // to msLineBroken when the line is gone.
    void CheckModemLine(const TLinkPacket& packet);

    void DialModem();
    void HangUpModem();
    void DialThroughVirtualPort();
    void HangUpThroughVirtualPort();
    void DialDevice();
    void HangUpDevice();

    bool SendModemCommand(const QString& command);
    bool SendDeviceCommand(TLinkPacket& packet);

private:
    enum class TAttemptEnd { Connected, NextAttempt, DialEnds };
    enum class TWaitEnd { Done, TimedOut, Aborted };

    TModemSettings& Modem() { return *link_.GetModemSettings(); }
    bool DeviceLine();
    // One wait step: serve events for up to 1 ms, counted in waitDepth.
    void Step();
    // Steps until done() or the time is up (limitMs < 0: none); watchAbort
    // makes the abort flag end the wait. The application terminating ends
    // every wait as done.
    TWaitEnd WaitUntil(double limitMs, bool watchAbort, const std::function<bool()>& done);
    bool SendText(const QByteArray& bytes, uint8_t kind, uint32_t reserve = 0);
    void Log(const QString& text);
    void InstallModemReceiver();
    void InstallDeviceReceiver();
    void FeedDevice(const TLinkPacket& packet);

    TAttemptEnd AwaitModemAnswer();
    TAttemptEnd AwaitDeviceAnswer();
    void EndModemDial();
    void CheckModemReplyLine(const TLinkPacket& packet);
    void CheckDeviceLine(const TLinkPacket& packet, const QString& logText);

    TChanelsObject& chanels_;
    IControllerLink& link_;
    ILinkEnvironment& env_;
    int& waitDepth_;
    IDialWindows& windows_;
};
