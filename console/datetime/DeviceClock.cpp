/*
 * Talks to the controller's clock through the link: a read of three parameters decoded into
 * TDeviceDateTime, a write of the date-time parameter, and the synchronisation command. The system
 * clock uses Qt's current local time and time zone. The write path pairs WaitForNextWholeSecond
 * with DeviceTimeToWrite, so the value sent is a whole second corrected for the controller's
 * summer time.
 */
#include "datetime/DeviceClock.h"

#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

#include <QThread>
#include <QTimeZone>

namespace {

// One hour as a fraction of a day, the unit in which TDateTime is subtracted.
constexpr double kOneHour = 1.0 / 24.0;

}  // namespace

QDateTime TSystemLocalClock::Now() { return QDateTime::currentDateTime(); }

bool TSystemLocalClock::IsDaylightSaving() {
    return QTimeZone::systemTimeZone().isDaylightTime(QDateTime::currentDateTime());
}

void TSystemLocalClock::SleepMs(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

std::optional<TDeviceDateTime> DecodeClockAnswer(TWireReader payload) {
    // A short or long payload is refused before any field is read.
    if (payload.Remaining() != kClockAnswerSize)
        return std::nullopt;
    TDeviceDateTime result;
    // Each value must follow its own id, in this order; any other byte refuses the whole answer.
    if (payload.ReadByte() != piDateTime)
        return std::nullopt;
    result.DateTime = payload.ReadDateTime();
    if (payload.ReadByte() != piSummerTimeAllowed)
        return std::nullopt;
    result.SummerTimeEnabled = payload.ReadBoolean();
    if (payload.ReadByte() != piSummerTimeNow)
        return std::nullopt;
    result.SummerTimeNow = payload.ReadBoolean();
    return result;
}

TDeviceDateTime ReadDeviceDateTime(IControllerLink& link, const TSelectedState& state, IMessageBoxes& messages) {
    const auto response = RequestParams({piDateTime, piSummerTimeAllowed, piSummerTimeNow}, link, state);
    if (!ReadSucceeded(response.get(), link, messages))
        return {};
    // An answer of the wrong length is as malformed as one with a wrong id.
    const auto decoded = DecodeClockAnswer(*response);
    if (!decoded) {
        messages.ShowError(kClockFormatError);
        // Sets the abort flag here as well, so a malformed answer ends things the same way a
        // failed request does.
        link.SetAbort(true);
        return {};
    }
    return *decoded;
}

TDateTime DeviceTimeToWrite(TDateTime computerTime, const TDeviceDateTime& flags) {
    // Both flags must be set; summer time in force with switching disabled writes the computer
    // time unchanged.
    return flags.SummerTimeNow && flags.SummerTimeEnabled ? computerTime - kOneHour : computerTime;
}

QDateTime WaitForNextWholeSecond(ILocalClock& clock) {
    // Sleeps through most of the second, then reads the clock without pause
    // for the last few milliseconds, so that a late wake-up cannot carry the
    // result far past the edge.
    constexpr int kSpinMs = 20;
    // Only the seconds field is compared, so the change from :59 to :00 counts too.
    const int startSecond = clock.Now().time().second();
    for (;;) {
        const QDateTime now = clock.Now();
        if (now.time().second() != startSecond)
            return now;
        // For example, started at 10:15:30.300: leftMs is 700, so it sleeps 680 ms, then reads
        // again without pause from about .980 until the second becomes 31, and returns that first
        // reading.
        const int leftMs = 1000 - now.time().msec();
        if (leftMs > kSpinMs)
            clock.SleepMs(leftMs - kSpinMs);
    }
}

bool SetDeviceDateTime(IControllerLink& link, const TSelectedState& state, TDateTime value, IMessageBoxes& messages) {
    TC65Request request(tc65::kWriteParams);
    request.AddByte(piDateTime);
    request.AddDateTime(value);
    return WriteAcknowledged(request, link, state, messages);
}

bool SyncDeviceTime(IControllerLink& link, IMessageBoxes& messages) {
    const auto response = ExecuteCommand(tc65::kTimeSync, link, *link.GetSelectedState());
    // Any status but an error answer counts, the no-data status included.
    if (ResponseAccepted(response.get())) {
        messages.ShowInfo(QStringLiteral("Команда синхронизации времени отправлена устройству."));
        return true;
    }
    ShowResponseError(messages, response.get());
    return false;
}
