// The window side of a link host for fuzz targets: it shows nothing and
// counts the device-online messages it was asked to show.
#pragma once

#include "host/LinkHostUi.h"

class TSilentUi : public ILinkHostUi {
public:
    void SetClockText(const QString&) override {}
    void SetPortText(const QString&) override {}
    void SetStatusText(const QString&) override {}
    void SetProgressPosition(int) override {}
    void AddLog(int, const QString&) override {}
    void LogRawBlock(const QString&, const QByteArray&) override {}
    void LogPacket(const TLinkPacket&, TPacketDirection) override {}
    void RunStopCommand() override {}
    void EnableViewCommands(bool) override {}
    void SetToolButtonEnabled(TToolButton, bool) override {}
    bool ContinuousButtonDown() override { return false; }
    void ShowErrorMessage(const QString&) override {}
    void RunPasswordDialog(TDevicePassword&) override {}
    void SetHostEnabled(bool) override {}
    void SetReadyIndicator(bool) override {}
    void SetReadyIndicatorVisible(bool) override {}
    void ShowCountdownMessage(const QString&, const QString&, const QString&, int) override { ++countdowns; }

    int countdowns = 0;
};
