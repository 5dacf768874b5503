// What the link host needs of the window that owns it: the status bar, the
// progress bar, the log, the console's Stop command and tool-bar buttons, the
// message boxes, the password dialog and the ready indicator. The host knows
// nothing else of the window, so it can run (and be tested) without one.
#pragma once

#include "core/LinkRecords.h"

#include <QByteArray>
#include <QString>

// Tool-bar buttons whose enabling OpenChannel changes around an exchange.
enum class TToolButton {
    Stop,      // "Стоп"
    AutoPoll,  // "Автоопрос"
    Refresh,   // "Обновить"
    Write,     // "Запись"
    Save,      // "Сохранить"
    Print,     // "Печать"
    Preview,   // "Просмотр"
};

// Which way a whole record went on a record line (the virtual port).
enum class TPacketDirection { Received, Sent };

class ILinkHostUi {
public:
    virtual ~ILinkHostUi() = default;

    // Status bar: panel 0 the clock, panel 1 the transport, panel 3 the status text.
    virtual void SetClockText(const QString& text) = 0;
    virtual void SetPortText(const QString& text) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // The progress bar over the status bar, 0..100.
    virtual void SetProgressPosition(int percent) = 0;

    // The log pane (TLoger.Add with its level).
    virtual void AddLog(int level, const QString& text) = 0;
    // The packet log: one block of bytes as it went out ("TX") or came in ("RX").
    virtual void LogRawBlock(const QString& direction, const QByteArray& bytes) = 0;
    // The packet log: one whole record of a record line, as it was sent or
    // received.
    virtual void LogPacket(const TLinkPacket& packet, TPacketDirection direction) = 0;

    // The console's Stop command: stops auto-poll; while an exchange runs it
    // only asks the exchange to stop.
    virtual void RunStopCommand() = 0;
    // Commands of the device windows (read, write, export, print, preview).
    virtual void EnableViewCommands(bool enabled) = 0;
    virtual void SetToolButtonEnabled(TToolButton button, bool enabled) = 0;
    // The "Непрерывно" button is down (continuous polling).
    virtual bool ContinuousButtonDown() = 0;

    // An error box ("Ошибка").
    virtual void ShowErrorMessage(const QString& text) = 0;
    // The password dialog over the host's device password; it sets Entered
    // when the user confirms.
    virtual void RunPasswordDialog(TDevicePassword& password) = 0;
    // Disables the whole main window (false) or lets go of that (true). The
    // calls are counted (THostDisableCounter): each false is answered by one
    // true, and the window is enabled again only when every holder has let go.
    virtual void SetHostEnabled(bool enabled) = 0;

    // The "Готовность" indicator: in colour when ready, grey otherwise.
    virtual void SetReadyIndicator(bool ready) = 0;
    virtual void SetReadyIndicatorVisible(bool visible) = 0;
    // The modal device-online message that closes itself after the seconds.
    virtual void ShowCountdownMessage(const QString& text, const QString& caption, const QString& buttonText,
                                      int seconds) = 0;
};
