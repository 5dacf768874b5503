// Scoped changes of the link's own time-out and retry settings: a request
// that needs other settings (one attempt, a longer answer wait) changes them
// through a guard, so every path out of the request restores them.
#pragma once

#include "core/LinkRecords.h"

class TProtocolSettingsScope {
public:
    explicit TProtocolSettingsScope(TProtocolSettings& settings) : settings_(settings), saved_(settings) {}
    ~TProtocolSettingsScope() { settings_ = saved_; }
    TProtocolSettingsScope(const TProtocolSettingsScope&) = delete;
    TProtocolSettingsScope& operator=(const TProtocolSettingsScope&) = delete;

    TProtocolSettings& Settings() { return settings_; }

private:
    TProtocolSettings& settings_;
    const TProtocolSettings saved_;
};

// One exchange only, for requests the controller may never answer (it goes
// down at once) or that must not be repeated: a repeat would reach it while
// it restarts, or carry a stale password.
class TSingleAttempt : public TProtocolSettingsScope {
public:
    explicit TSingleAttempt(TProtocolSettings& settings) : TProtocolSettingsScope(settings) {
        Settings().DataAttempts = -1;
    }
};
