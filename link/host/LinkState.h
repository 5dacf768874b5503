// The link's shared state, held in one object that the link host owns: the
// selected station with its connection flags, the busy, closing and abort
// flags, the time-out settings, the device password, the modem settings, the
// paths and the line-lost flag. Each test builds its own.
#pragma once

#include "core/LinkRecords.h"

struct TLinkState {
    TSelectedState SelectedState;
    bool LinkBusy = false;     // an exchange is in progress
    bool LinkClosing = false;  // the main window is closing: receive paths ignore data
    bool LinkAbort = false;    // abort the running request
    TProtocolSettings ProtocolSettings;
    TDevicePassword DevicePassword;
    TModemSettings ModemSettings;
    TPathCollection PathCollection;
    // Set by the receive path when the modem line is found broken; OpenChannel
    // then reports the abort as a lost line.
    bool LineLost = false;
    // Dial-up waits running now (each serves events); the main window does
    // not close while any runs.
    int DialWaitDepth = 0;
};
