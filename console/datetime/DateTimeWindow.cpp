/*
 * Holds the controller's clock and the computer's clock taken at the same moment, refreshes both
 * on each successful read, and sets the controller from the computer at a whole second. TBusyScope
 * keeps busy_ set for the whole of Read and Write, message boxes included, so Busy() tells
 * auto-poll to wait.
 */
#include "datetime/DateTimeWindow.h"

namespace {

const QString kSummerTimeMark = QStringLiteral(" [летнее время]");
const QString kClockFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz");

// Marks the window busy for the length of one operation, so auto-poll leaves it alone.
class TBusyScope {
public:
    // The destructor clears the flag on every way out of the scope, early returns included.
    explicit TBusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~TBusyScope() { flag_ = false; }

private:
    bool& flag_;
};

}  // namespace

TDateTimeWindow::TDateTimeWindow(IControllerLink& link, IMessageBoxes& messages, ILocalClock& clock,
                                 const TSelectedState& state, const TDeviceDateTime& opened)
    : link_(link), messages_(messages), clock_(clock), state_(state) {
    TakeRead(opened);
}

void TDateTimeWindow::TakeRead(const TDeviceDateTime& read) {
    device_ = read;
    // Both computer values are taken right after the device value, so the two clocks compare as of
    // the same moment.
    computer_ = clock_.Now();
    computerDaylight_ = clock_.IsDaylightSaving();
}

bool TDateTimeWindow::Read() {
    TBusyScope busy(busy_);
    const TDeviceDateTime read = ReadDeviceDateTime(link_, state_, messages_);
    if (!read.HasValue())
        return false;
    // The controller may have changed to or from summer time since the window
    // opened; the write must follow the clock as it is now.
    TakeRead(read);
    return true;
}

bool TDateTimeWindow::Write() {
    TBusyScope busy(busy_);
    if (!link_.AskPassword(false))
        return false;
    const QDateTime computer = WaitForNextWholeSecond(clock_);
    // Uses the summer-time flags of the latest read; for example, 12:00:00 on the computer with
    // both flags set writes 11:00:00.
    const TDateTime value = DeviceTimeToWrite(QDateTimeToDateTime(computer), device_);
    if (!SetDeviceDateTime(link_, state_, value, messages_))
        return false;
    // If this re-read fails after a good write, Write still returns true and the clocks show the
    // previous read.
    const TDeviceDateTime read = ReadDeviceDateTime(link_, state_, messages_);
    if (read.HasValue())
        TakeRead(read);
    if (showClocks_)
        showClocks_();
    messages_.ShowInfo(QStringLiteral("Дата и время установлены."));
    return true;
}

TClockTexts TDateTimeWindow::Texts() const {
    TClockTexts texts;
    texts.device = DateTimeToQDateTime(device_.DateTime).toString(kClockFormat);
    texts.deviceCaption = QStringLiteral("Устройство") + (device_.SummerTimeNow ? kSummerTimeMark : QString());
    texts.computer = computer_.toString(kClockFormat);
    texts.computerCaption = QStringLiteral("Компьютер") + (computerDaylight_ ? kSummerTimeMark : QString());
    return texts;
}
