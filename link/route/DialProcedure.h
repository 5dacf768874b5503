// The ways of dialling a telephone line behind route set-up, and what they
// share. Each way (a Hayes modem on the line, the dial-out device's framed
// commands, the program at the far end of the virtual port) is one class
// behind IDialProcedure; TLineDialer (LineDialer.h) picks the one the chosen
// line asks for. TDialProcedure is their shared part: the waits, the attempt
// loop, the windows and the sending of text. Every wait serves events one
// millisecond at a time against the tick clock, so received bytes reach the
// receivers and the windows' cancel works meanwhile; the waits are counted
// in waitDepth, which keeps the main window from closing.
#pragma once

#include "Chanels.h"
#include "DialWindows.h"

#include "core/LinkEnvironment.h"

#include <functional>

// One way of dialling: its dial, its hang-up and its watch of the connected
// line.
class IDialProcedure {
public:
    virtual ~IDialProcedure() = default;
    virtual void Dial() = 0;
    virtual void HangUp() = 0;
    // A packet received while the line is connected: sets ModemState to
    // msLineBroken when it tells that the line is gone.
    virtual void CheckLine(const TLinkPacket& packet) = 0;
};

// What every way of dialling works with: route set-up's dial state, the
// link, the waits and the windows.
struct TDialContext {
    TChanelsObject& Chanels;
    IControllerLink& Link;
    ILinkEnvironment& Env;
    int& WaitDepth;
    IDialWindows& Windows;
};

class TDialProcedure : public IDialProcedure {
protected:
    enum class TWaitEnd { Done, TimedOut, Aborted };

    explicit TDialProcedure(const TDialContext& context);

    TModemSettings& Modem() { return *link_.GetModemSettings(); }
    // Steps until done() or the time is up (limitMs < 0: none); watchAbort
    // makes the abort flag end the wait. The application terminating ends
    // every wait as done.
    TWaitEnd WaitUntil(double limitMs, bool watchAbort, const std::function<bool()>& done);
    // One packet of the kind to the route's dial-out route, the text cut to
    // what a packet holds.
    bool SendText(const QByteArray& bytes, uint8_t kind, uint32_t reserve = 0);
    // A line of the operator's log, after the date and time.
    void Log(const QString& text);
    // The attempt window for attempt number of RingCount, with a gauge of
    // DialTime.
    void ShowAttemptWindow(int number);
    // Up to RingCount attempts, each with ModemState msDialling in its
    // attempt window: attempt() makes one and tells whether the next may
    // follow. The last window closes at the end.
    void RunAttempts(const std::function<bool()>& attempt);

    TChanelsObject& chanels_;
    IControllerLink& link_;
    ILinkEnvironment& env_;
    IDialWindows& windows_;

private:
    // One wait step: serve events for up to 1 ms, counted in waitDepth.
    void Step();

    int& waitDepth_;
};
