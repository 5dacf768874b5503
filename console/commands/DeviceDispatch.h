// The main window's commands that act on its child windows: the tool-bar
// commands sent to the active child, the periodic auto-poll over all of them
// and "Стоп". The frame, its timer and its message boxes are reached through
// the small interfaces below, so the logic runs without a main window.
#pragma once

#include "commands/CommandStates.h"
#include "core/ControllerLink.h"
#include "forms/DeviceForm.h"

#include <QString>

#include <functional>
#include <vector>

// A child window of the frame as the commands see it.
class IFrameChild {
public:
    virtual ~IFrameChild() = default;
    virtual IDeviceForm* DeviceForm() = 0;  // null for a child that is no device window
    virtual bool IsMinimised() const = 0;
};

// The frame: its children in frame order, the active one, and its ways of
// telling the operator that a child does not take a command.
class IChildFrame {
public:
    virtual ~IChildFrame() = default;
    virtual int ChildCount() = 0;
    virtual IFrameChild* Child(int index) = 0;
    virtual IFrameChild* ActiveChild() = 0;  // null when no child is active
    // A plain box with the application's title, OK and no icon.
    virtual void ShowPlainMessage(const QString& text) = 0;
    virtual void ShowStatusText(const QString& text) = 0;  // status panel 3
    // Every plug-in gets Notify(code, 0) in list order; one that raises is skipped.
    virtual void NotifyPlugins(int code) = 0;
};

class IPollTimer {
public:
    virtual ~IPollTimer() = default;
    virtual void SetInterval(int ms) = 0;
    virtual void Start() = 0;  // the first timeout comes one interval from now
    virtual void Stop() = 0;
};

inline const QString kCommandNotSupported = QStringLiteral("Форма не поддерживает эту операцию");

enum TPluginNotify {
    pnRefreshWithoutWindows = 11,
    pnAutoPollTick = 13,
};

// The tool-bar commands on the active child.
class TDeviceDispatch {
public:
    explicit TDeviceDispatch(IChildFrame& frame) : frame_(frame) {}

    void Refresh();               // "Обновить"
    void Write();                 // "Запись"
    void Export(uint8_t format);  // the items of "Сохранить"
    void Print();                 // "Печать"
    void Preview();               // "Просмотр"

private:
    void OnActive(const std::function<void(IDeviceForm&)>& operation);

    IChildFrame& frame_;
};

struct TAutoPollPeriod {
    QString caption;
    int ms;
    bool continuous;
};

// The periods of the "Автоопрос" drop-down, in menu order.
const std::vector<TAutoPollPeriod>& AutoPollPeriods();

class TAutoPoll {
public:
    TAutoPoll(IChildFrame& frame, IPollTimer& timer, IControllerLink& link, TCommandStates& commands);

    // The checked period ("Непрерывно" at start); taken when auto-poll starts.
    void SelectPeriod(size_t index) { period_ = index; }
    size_t SelectedPeriod() const { return period_; }

    void Start();  // "Автоопрос"
    void Tick();   // the timer's timeout
    void Stop();   // "Стоп", also run by the link after a failed exchange

private:
    bool ContinuousSelected() const { return AutoPollPeriods()[period_].continuous; }
    void PollChild(IFrameChild& child);

    IChildFrame& frame_;
    IPollTimer& timer_;
    IControllerLink& link_;
    TCommandStates& commands_;
    size_t period_ = 0;
    bool ticking_ = false;
};
