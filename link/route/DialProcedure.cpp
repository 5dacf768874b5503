/*
 * Shared machinery of the dial procedures. Every wait runs through Step, which serves events for a
 * millisecond while counting itself in the shared wait depth. WaitUntil repeats Step against the
 * tick clock until a condition, the abort flag, termination or a deadline ends it.
 */
#include "DialProcedure.h"

#include <algorithm>

TDialProcedure::TDialProcedure(const TDialContext& context)
    : chanels_(context.Chanels),
      link_(context.Link),
      env_(context.Env),
      windows_(context.Windows),
      waitDepth_(context.WaitDepth) {}

void TDialProcedure::Step() {
    ++waitDepth_;
    env_.WaitForEvents(1);
    --waitDepth_;
}

// After at least one step the checks run in a fixed order: termination, abort, done, deadline. A
// condition met in the same step the deadline passes still ends the wait as Done.
TDialProcedure::TWaitEnd TDialProcedure::WaitUntil(double limitMs, bool watchAbort, const std::function<bool()>& done) {
    TTickClock& clock = env_.Clock();
    const double deadline = clock.Deadline(std::max(0.0, limitMs));
    for (;;) {
        Step();
        if (env_.Terminating())
            return TWaitEnd::Done;
        if (watchAbort && link_.GetAbort())
            return TWaitEnd::Aborted;
        if (done && done())
            return TWaitEnd::Done;
        if (limitMs >= 0 && clock.DeadlinePassed(deadline))
            return TWaitEnd::TimedOut;
    }
}

bool TDialProcedure::SendText(const QByteArray& bytes, uint8_t kind, uint32_t reserve) {
    TLinkPacket packet;
    packet.Kind = kind;
    packet.Route = Modem().Dgi;
    packet.PacketNo = 1;
    packet.Last = 1;
    packet.Reserve = reserve;
    packet.Count = static_cast<int32_t>(std::min<qsizetype>(bytes.size(), TLinkPacket::kBytesSize));
    std::copy_n(bytes.constData(), packet.Count, packet.Bytes.begin());
    return link_.TransmitPacket(packet);
}

void TDialProcedure::Log(const QString& text) { link_.AddLogLine(DateTimeToLogText(env_.Now()) + text); }

// DialTime is in milliseconds and the window takes whole seconds, so 45000 gives 45 and 1500 gives
// 1.
void TDialProcedure::ShowAttemptWindow(int number) {
    const TModemSettings& modem = Modem();
    windows_.ShowAttemptWindow(number, modem.RingCount, static_cast<int>(modem.DialTime / 1000));
}

void TDialProcedure::RunAttempts(const std::function<bool()>& attempt) {
    TModemSettings& modem = Modem();
    for (int number = 1; number <= modem.RingCount; ++number) {
        modem.ModemState = msDialling;
        ShowAttemptWindow(number);
        if (!attempt())
            break;
        windows_.CloseAttemptWindow();
    }
    // A break skips the close inside the loop, so this closes the window the last attempt left
    // open; a RingCount of zero or less makes no attempt but still reaches this close.
    windows_.CloseAttemptWindow();
}
