// What the main window shows and asks for its link host (ILinkHostUi): the
// status-bar panels and progress bar, the log pane, the ready indicator,
// the console's "Стоп" and command enabling, the error box, the password
// dialog, the device-online count-down and the packet log window. The window owns one and hands it
// to its link host before the widgets exist; it attaches them once they
// do, and until then (or for a part left out) the host's reports go nowhere.
#pragma once

#include "Loger.h"
#include "MessageBoxes.h"
#include "commands/CommandStates.h"
#include "commands/DeviceDispatch.h"
#include "host/HostDisableCounter.h"
#include "host/LinkHostUi.h"
#include "linkwindows/DebugForm.h"

#include <QPointer>

#include <functional>

class TStatusPanel;
class QProgressBar;

class TMainLinkUi : public ILinkHostUi {
public:
    struct TParts {
        QWidget* Window = nullptr;  // enabled and disabled as a whole; owns the count-down box
        TStatusPanel* ClockPanel = nullptr;
        TStatusPanel* PortPanel = nullptr;
        TStatusPanel* StatusPanel = nullptr;
        QProgressBar* Progress = nullptr;
        QAction* ReadyButton = nullptr;
        TLoger* Log = nullptr;
        TAutoPoll* AutoPoll = nullptr;
        // A log line in the link's form (with the date and time), for the
        // failures the error box shows.
        std::function<void(const QString&)> LogLine = {};
    };
    using TPasswordDialog = std::function<void(TDevicePassword&)>;

    TMainLinkUi(TCommandStates& commands, IMessageBoxes& boxes, TPasswordDialog passwordDialog);

    void Attach(const TParts& parts) { parts_ = parts; }
    // The open packet log window, or nullptr: while none is open, logging
    // costs one test.
    void SetPacketLog(TDebugForm* form);
    TDebugForm* PacketLog() const { return packetLog_; }
    bool ReadyIndicator() const { return ready_; }
    // Who holds the main window disabled; SetHostEnabled takes and gives
    // back holds on it.
    THostDisableCounter& HostDisable() { return hostDisable_; }

    void SetClockText(const QString& text) override;
    void SetPortText(const QString& text) override;
    void SetStatusText(const QString& text) override;
    void SetProgressPosition(int percent) override;
    void AddLog(int level, const QString& text) override;
    void LogRawBlock(const QString& direction, const QByteArray& bytes) override;
    void LogPacket(const TLinkPacket& packet, TPacketDirection direction) override;
    void RunStopCommand() override;
    void EnableViewCommands(bool enabled) override;
    void SetToolButtonEnabled(TToolButton button, bool enabled) override;
    bool ContinuousButtonDown() override;
    void ShowErrorMessage(const QString& text) override;
    void RunPasswordDialog(TDevicePassword& password) override;
    void SetHostEnabled(bool enabled) override;
    void SetReadyIndicator(bool ready) override;
    void SetReadyIndicatorVisible(bool visible) override;
    void ShowCountdownMessage(const QString& text, const QString& caption, const QString& buttonText,
                              int seconds) override;

private:
    TCommandStates& commands_;
    IMessageBoxes& boxes_;
    TPasswordDialog passwordDialog_;
    TParts parts_;
    QPointer<TDebugForm> packetLog_;
    bool ready_ = false;
    THostDisableCounter hostDisable_;
};
