// A computer clock that moves only when read or slept on.
#pragma once

#include "datetime/DeviceClock.h"

#include <vector>

class TFakeClock : public ILocalClock {
public:
    QDateTime now;
    int stepMs = 1;  // every reading moves the clock on by this much
    bool daylight = false;
    int readings = 0;
    std::vector<int> sleeps;

    QDateTime Now() override {
        ++readings;
        const QDateTime reading = now;
        now = now.addMSecs(stepMs);
        return reading;
    }
    bool IsDaylightSaving() override { return daylight; }
    void SleepMs(int ms) override {
        sleeps.push_back(ms);
        now = now.addMSecs(ms);
    }
};
