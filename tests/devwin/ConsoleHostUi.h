// The console's side of the link host as the main window will wire it: the
// Stop command is the auto-poll's, the enabling goes to the command model;
// texts and logs are kept for the test to read.
#pragma once

#include "devices/CommandStates.h"
#include "devices/DeviceDispatch.h"
#include "host/LinkHostUi.h"

#include <QStringList>

class TConsoleHostUi : public ILinkHostUi {
public:
    TCommandStates commands;
    TAutoPoll* autoPoll = nullptr;
    QStringList logs;
    QStringList errors;

    void SetClockText(const QString&) override {}
    void SetPortText(const QString&) override {}
    void SetStatusText(const QString&) override {}
    void SetProgressPosition(int) override {}
    void AddLog(int, const QString& text) override { logs << text; }
    void LogRawBlock(const QString&, const QByteArray&) override {}
    void LogPacket(const TLinkPacket&, TPacketDirection) override {}
    void RunStopCommand() override {
        if (autoPoll)
            autoPoll->Stop();
    }
    void EnableViewCommands(bool enabled) override { commands.EnableViewCommands(enabled); }
    void SetToolButtonEnabled(TToolButton button, bool enabled) override {
        commands.SetToolButtonEnabled(button, enabled);
    }
    bool ContinuousButtonDown() override {
        return autoPoll && AutoPollPeriods()[autoPoll->SelectedPeriod()].continuous;
    }
    void ShowErrorMessage(const QString& text) override { errors << text; }
    void RunPasswordDialog(TDevicePassword& password) override { password.Entered = true; }
    void SetHostEnabled(bool) override {}
    void SetReadyIndicator(bool) override {}
    void SetReadyIndicatorVisible(bool) override {}
    void ShowCountdownMessage(const QString&, const QString&, const QString&, int) override {}
};
