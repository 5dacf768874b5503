// The auto-poll timer of the main window over a QTimer.
#pragma once

#include "commands/DeviceDispatch.h"

#include <QTimer>

class TQtPollTimer : public IPollTimer {
public:
    explicit TQtPollTimer(std::function<void()> onTimeout) {
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTimeout));
    }
    void SetInterval(int ms) override { timer_.setInterval(ms); }
    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};
