/*
 * Step drives a restart cycle from the shared deadline and the ready indicator. While the
 * controller is not ready, the deadline is cleared. The first ready step sets it 30 seconds ahead,
 * and the first step at or past it clears it, sends one hot restart and greys the indicator. Each
 * of the last two transitions adds a time-stamped log line.
 */
#include "service/PeriodicRestartLogic.h"

#include "core/SettingsScope.h"
#include "messages/TC65.h"

TPeriodicRestartLogic::TPeriodicRestartLogic(IControllerLink& link, TProtocolSettings& settings, ILocalClock& clock,
                                             const TSelectedState& state, TRestartDeadline& deadline,
                                             TReadyIndicator ready)
    : link_(link), settings_(settings), clock_(clock), state_(state), deadline_(deadline), ready_(std::move(ready)) {}

void TPeriodicRestartLogic::Step() {
    if (!ready_.isReady()) {
        // Losing readiness cancels any countdown, so the wait starts anew the next time it is
        // ready.
        deadline_.Clear();
        return;
    }
    const QDateTime now = clock_.Now();
    if (!deadline_.At()) {
        // Example: readiness first seen at 12:00:00 gives a deadline of 12:00:30, and steps before
        // that return at once.
        deadline_.Set(now.addSecs(kWaitSeconds));
        Log(now, QStringLiteral(" — на связи, ждём 30 секунд..."));
        return;
    }
    if (now < *deadline_.At())
        return;
    deadline_.Clear();
    Restart();
    // Greying the indicator keeps the following steps in the not-ready branch until it is set
    // again, so there is one restart per time online.
    ready_.setReady(false);
    // The clock is read again, so the line carries the time after the restart request rather than
    // the step's start.
    Log(clock_.Now(), QStringLiteral(" — перезапуск"));
}

// The controller goes down at once and never answers: one attempt, the
// outcome ignored; the cycle goes on from the ready indicator.
void TPeriodicRestartLogic::Restart() {
    TSingleAttempt once(settings_);
    ExecuteCommand(tc65::kHotRestart, link_, state_);
}

void TPeriodicRestartLogic::Log(const QDateTime& now, const QString& text) {
    // Each line is the date-time text directly followed by the message.
    log_ << DateTimeToText(QDateTimeToDateTime(now)) + text;
}
