// Reading and setting the controller's clock, the daylight-saving rule of
// the write, the alignment to a whole second and the time-synchronisation
// command. The computer's clock is injected so that tests can drive it.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"
#include "messages/TC65Params.h"
#include "messages/WireEncoding.h"
#include "messages/WireStream.h"

#include <QDateTime>

#include <optional>

// One clock read of the controller.
struct TDeviceDateTime {
    TDateTime DateTime = -1.0;       // -1.0: no value (the read failed)
    bool SummerTimeNow = false;      // parameter 69: the clock is on summer time now
    bool SummerTimeEnabled = false;  // parameter 68: summer-time switching is enabled

    bool HasValue() const { return DateTime != -1.0; }
};

// The computer's local clock.
class ILocalClock {
public:
    virtual ~ILocalClock() = default;
    virtual QDateTime Now() = 0;
    virtual bool IsDaylightSaving() = 0;  // daylight time is in force now
    virtual void SleepMs(int ms) = 0;     // a plain pause, no events served
};

class TSystemLocalClock : public ILocalClock {
public:
    QDateTime Now() override;
    bool IsDaylightSaving() override;
    void SleepMs(int ms) override;
};

constexpr size_t kClockAnswerSize = 13;

inline const QString kClockFormatError = QStringLiteral("Неверный формат ответа на запрос параметров даты и времени.");

// The payload of the clock answer: id 0 and the date-time, id 68 and its
// flag, id 69 and its flag, 13 bytes in all. Nothing for any other length or
// an id out of place.
std::optional<TDeviceDateTime> DecodeClockAnswer(TWireReader payload);

// Reads the clock with the given state. A failed request shows the response's
// error, a malformed answer the format message; both set the link's abort
// flag and give no value.
TDeviceDateTime ReadDeviceDateTime(IControllerLink& link, const TSelectedState& state, IMessageBoxes& messages);

// The time to write: one hour earlier when the controller is on summer time
// with switching enabled (it adds the hour itself).
TDateTime DeviceTimeToWrite(TDateTime computerTime, const TDeviceDateTime& flags);

// Waits for the computer clock's next whole second and returns the first
// local time read in it.
QDateTime WaitForNextWholeSecond(ILocalClock& clock);

// Writes the controller's clock (request 0/2, parameter 0). True when the
// controller acknowledged it with its no-data status; else the response's
// error is shown.
bool SetDeviceDateTime(IControllerLink& link, const TSelectedState& state, TDateTime value, IMessageBoxes& messages);

// "Синхронизация по серверам": command 3/6 with the link's selected state.
bool SyncDeviceTime(IControllerLink& link, IMessageBoxes& messages);
