// What the link's waits and reports need of the running program: serving
// events while a request waits, the terminating flag, the wall clock for log
// texts, the error box and the tick clock. The Qt implementation serves the
// application's event loop; tests supply a fake that drives a fake clock.
#pragma once

#include "TickClock.h"

#include <QDateTime>
#include <QString>

#include <functional>

class ILinkEnvironment {
public:
    virtual ~ILinkEnvironment() = default;

    // Serves pending events, waiting up to maxMs for one to arrive; returns
    // at once when bytes arrive, so a wait loop reacts without delay.
    virtual void WaitForEvents(int maxMs) = 0;
    // The application is terminating: every wait ends.
    virtual bool Terminating() = 0;
    // A plain pause that serves no events.
    virtual void Sleep(int ms) = 0;
    virtual QDateTime Now() = 0;
    virtual TTickClock& Clock() = 0;
    // An error box with the application's title.
    virtual void ShowErrorMessage(const QString& text) = 0;
};

// Serves the calling thread's Qt event loop; the error box is whatever the
// program installs (the console shows a message box, a headless run logs).
class TQtLinkEnvironment : public ILinkEnvironment {
public:
    using ErrorBox = std::function<void(const QString&)>;

    void WaitForEvents(int maxMs) override;
    bool Terminating() override;
    void Sleep(int ms) override;
    QDateTime Now() override;
    TTickClock& Clock() override;
    void ShowErrorMessage(const QString& text) override;

    void SetErrorBox(ErrorBox box) { errorBox_ = std::move(box); }
    void SetTerminating(bool value) { terminating_ = value; }

private:
    ErrorBox errorBox_;
    bool terminating_ = false;
};

// "dd.MM.yy HH:mm:ss": the heading of every log line of the link.
QString DateTimeToLogText(const QDateTime& value);
// "HH:mm:ss": the status-bar clock.
QString TimeToLogText(const QDateTime& value);
