// The periodic-restart window's logic: a step run by every auto-poll tick
// and every refresh restarts the controller 30 seconds after each time it
// came online, and logs what it does. The wait is measured against the
// computer's clock at each step; there is no timer of its own.
#pragma once

#include "core/ControllerLink.h"
#include "datetime/DeviceClock.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

// The one restart deadline of the program, owned by the main window: a
// newly opened periodic-restart window clears it, so two windows never
// count down on their own.
class TRestartDeadline {
public:
    const std::optional<QDateTime>& At() const { return at_; }
    void Set(const QDateTime& at) { at_ = at; }
    void Clear() { at_.reset(); }

private:
    std::optional<QDateTime> at_;
};

// The main window's ready indicator: in colour while the controller is
// online; a restart turns it grey until the device-online marker comes.
struct TReadyIndicator {
    std::function<bool()> isReady;
    std::function<void(bool ready)> setReady;
};

class TPeriodicRestartLogic {
public:
    static constexpr int kWaitSeconds = 30;

    // settings: the link's own, for the one-attempt restart.
    TPeriodicRestartLogic(IControllerLink& link, TProtocolSettings& settings, ILocalClock& clock,
                          const TSelectedState& state, TRestartDeadline& deadline, TReadyIndicator ready);

    void Step();

    const QStringList& LogLines() const { return log_; }

private:
    void Log(const QDateTime& now, const QString& text);
    void Restart();

    IControllerLink& link_;
    TProtocolSettings& settings_;
    ILocalClock& clock_;
    TSelectedState state_;
    TRestartDeadline& deadline_;
    TReadyIndicator ready_;
    QStringList log_;
};
