#include "datetime/DateTimeWindow.h"

namespace {

const QString kSummerTimeMark = QStringLiteral(" [летнее время]");
const QString kClockFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz");

// Marks the window busy for the length of one operation, so auto-poll leaves it alone.
class TBusyScope {
public:
    explicit TBusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~TBusyScope() { flag_ = false; }

private:
    bool& flag_;
};

}  // namespace

TDateTimeWindow::TDateTimeWindow(IControllerLink& link, IMessageBoxes& messages, ILocalClock& clock,
                                 const TSelectedState& state, const TDeviceDateTime& opened)
    : link_(link), messages_(messages), clock_(clock), state_(state), device_(opened) {}

bool TDateTimeWindow::Read() {
    TBusyScope busy(busy_);
    const TDeviceDateTime read = ReadDeviceDateTime(link_, state_, messages_);
    if (!read.HasValue())
        return false;
    // The controller may have changed to or from summer time since the window
    // opened; the write must follow the clock as it is now.
    device_ = read;
    return true;
}

bool TDateTimeWindow::Write() {
    TBusyScope busy(busy_);
    if (!link_.AskPassword(false))
        return false;
    const QDateTime computer = WaitForNextWholeSecond(clock_);
    const TDateTime value = DeviceTimeToWrite(QDateTimeToDateTime(computer), device_);
    if (!SetDeviceDateTime(link_, state_, value, messages_))
        return false;
    const TDeviceDateTime read = ReadDeviceDateTime(link_, state_, messages_);
    if (read.HasValue())
        device_ = read;
    messages_.ShowInfo(QStringLiteral("Дата и время установлены."));
    return true;
}

TClockTexts TDateTimeWindow::Texts() {
    TClockTexts texts;
    texts.device = DateTimeToQDateTime(device_.DateTime).toString(kClockFormat);
    texts.deviceCaption = QStringLiteral("Устройство") + (device_.SummerTimeNow ? kSummerTimeMark : QString());
    texts.computer = clock_.Now().toString(kClockFormat);
    texts.computerCaption = QStringLiteral("Компьютер") + (clock_.IsDaylightSaving() ? kSummerTimeMark : QString());
    return texts;
}
