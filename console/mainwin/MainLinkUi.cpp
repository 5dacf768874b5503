/*
 * Carries the link host's reports to the main window's widgets through the attached parts. Each
 * call checks its part first, so nothing happens while that part is null. Errors go both to the
 * log line and to the message box, the count-down box runs modally, and disabling the window goes
 * through the hold counter.
 */
#include "MainLinkUi.h"

#include "ConsoleUtilities.h"
#include "StatusPanel.h"
#include "linkwindows/CountdownBox.h"
#include "linkwindows/DebugForm.h"

#include <QAction>
#include <QPainter>
#include <QProgressBar>

namespace {

// A 32-pixel icon with a 24-pixel circle, green when ready and grey otherwise, drawn anew on each
// change.
QIcon ReadyIcon(bool ready) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(ready ? QColor(40, 180, 60) : QColor(160, 160, 160));
    painter.setPen(QPen(QColor(90, 90, 90), 1.5));
    painter.drawEllipse(QRectF(4, 4, 24, 24));
    return QIcon(pixmap);
}

void SetPanelText(TStatusPanel* panel, const QString& text) {
    if (panel)
        panel->SetPanelText(text);
}

}  // namespace

TMainLinkUi::TMainLinkUi(TCommandStates& commands, IMessageBoxes& boxes, TPasswordDialog passwordDialog)
    : commands_(commands), boxes_(boxes), passwordDialog_(std::move(passwordDialog)) {
    // Whatever the counter hands in is applied to the window as a whole; before Attach there is no
    // window, and the call does nothing.
    hostDisable_.SetApply([this](bool enabled) {
        if (parts_.Window)
            parts_.Window->setEnabled(enabled);
    });
}

void TMainLinkUi::SetClockText(const QString& text) { SetPanelText(parts_.ClockPanel, text); }
void TMainLinkUi::SetPortText(const QString& text) { SetPanelText(parts_.PortPanel, text); }
void TMainLinkUi::SetStatusText(const QString& text) { SetPanelText(parts_.StatusPanel, text); }

void TMainLinkUi::SetProgressPosition(int percent) {
    if (parts_.Progress)
        parts_.Progress->setValue(percent);
}

void TMainLinkUi::AddLog(int level, const QString& text) {
    if (parts_.Log)
        parts_.Log->Add(text, static_cast<uint8_t>(level));
}

void TMainLinkUi::SetPacketLog(TDebugForm* form) { packetLog_ = form; }

void TMainLinkUi::LogRawBlock(const QString& direction, const QByteArray& bytes) {
    // Only the text RX counts as received; any other direction is logged as sent.
    if (packetLog_)
        packetLog_->LogRawData(bytes, direction == u"RX" ? TRawDirection::Received : TRawDirection::Sent);
}

void TMainLinkUi::LogPacket(const TLinkPacket& packet, TPacketDirection direction) {
    if (packetLog_)
        packetLog_->LogPacket(packet, direction);
}

void TMainLinkUi::RunStopCommand() {
    if (parts_.AutoPoll)
        parts_.AutoPoll->Stop();
}

void TMainLinkUi::EnableViewCommands(bool enabled) { commands_.EnableViewCommands(enabled); }

void TMainLinkUi::SetToolButtonEnabled(TToolButton button, bool enabled) {
    commands_.SetToolButtonEnabled(button, enabled);
}

bool TMainLinkUi::ContinuousButtonDown() {
    // False with no auto-poll attached; otherwise the selected period's continuous flag, looked up
    // by index in AutoPollPeriods.
    return parts_.AutoPoll && AutoPollPeriods()[parts_.AutoPoll->SelectedPeriod()].continuous;
}

// The host's boxes stand for what the program once raised as exceptions: they
// end as the exception display ends them, so the socket's own error text
// ("Отказано в соединении") gets its full stop and "...контроллера!" stays.
// The log keeps the failure after the box is gone.
void TMainLinkUi::ShowErrorMessage(const QString& text) {
    // Converted once, so the log and the box show the same text.
    const QString shown = ExceptionDisplayText(text);
    if (parts_.LogLine)
        parts_.LogLine(shown);
    boxes_.ShowErrorMessage(shown);
}

void TMainLinkUi::RunPasswordDialog(TDevicePassword& password) { passwordDialog_(password); }

void TMainLinkUi::SetHostEnabled(bool enabled) {
    if (enabled)
        hostDisable_.Release();
    else
        hostDisable_.Hold();
}

void TMainLinkUi::SetReadyIndicator(bool ready) {
    // Kept even with no button, so ReadyIndicator reports the last state asked for.
    ready_ = ready;
    if (parts_.ReadyButton)
        parts_.ReadyButton->setIcon(ReadyIcon(ready));
}

void TMainLinkUi::SetReadyIndicatorVisible(bool visible) {
    if (parts_.ReadyButton)
        parts_.ReadyButton->setVisible(visible);
}

void TMainLinkUi::ShowCountdownMessage(const QString& text, const QString& caption, const QString& buttonText,
                                       int seconds) {
    // exec blocks until the box closes. The box is parented to the window, which is null before
    // Attach.
    TCountdownBox box(parts_.Window, text, caption, buttonText, seconds);
    box.exec();
}
