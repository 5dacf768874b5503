#include "commands/DeviceDispatch.h"

#include "devices/ConsoleTrace.h"

void TDeviceDispatch::OnActive(const std::function<void(IDeviceForm&)>& operation) {
    if (frame_.ChildCount() == 0)
        return;
    IFrameChild* child = frame_.ActiveChild();
    if (!child)
        return;
    if (IDeviceForm* form = child->DeviceForm()) {
        operation(*form);
        return;
    }
    qCDebug(lcDeskConsole) << "command refused: the active child is no device window";
    frame_.ShowPlainMessage(kCommandNotSupported);
}

void TDeviceDispatch::Refresh() {
    if (frame_.ChildCount() == 0) {
        frame_.NotifyPlugins(pnRefreshWithoutWindows);
        return;
    }
    IFrameChild* child = frame_.ActiveChild();
    if (!child)
        return;
    if (IDeviceForm* form = child->DeviceForm()) {
        form->ReadFromDevice();
        return;
    }
    qCDebug(lcDeskConsole) << "refresh refused: the active child is no device window";
    frame_.ShowStatusText(kCommandNotSupported);
}

void TDeviceDispatch::Write() {
    OnActive([](IDeviceForm& form) { form.WriteToDevice(); });
}

void TDeviceDispatch::Export(uint8_t format) {
    OnActive([format](IDeviceForm& form) { form.ExportToFile(format); });
}

void TDeviceDispatch::Print() {
    OnActive([](IDeviceForm& form) { form.Print(); });
}

void TDeviceDispatch::Preview() {
    OnActive([](IDeviceForm& form) { form.Preview(); });
}

const std::vector<TAutoPollPeriod>& AutoPollPeriods() {
    static const std::vector<TAutoPollPeriod> periods = {
        {QStringLiteral("Непрерывно"), 100, true},   {QStringLiteral("5 секунд"), 5000, false},
        {QStringLiteral("1 минута"), 60000, false},  {QStringLiteral("2 минуты"), 120000, false},
        {QStringLiteral("3 минуты"), 180000, false}, {QStringLiteral("5 минут"), 300000, false},
        {QStringLiteral("10 минут"), 600000, false}, {QStringLiteral("30 минут"), 1800000, false},
    };
    return periods;
}

TAutoPoll::TAutoPoll(IChildFrame& frame, IPollTimer& timer, IControllerLink& link, TCommandStates& commands)
    : frame_(frame), timer_(timer), link_(link), commands_(commands) {}

void TAutoPoll::Start() {
    TSelectedState& state = *link_.GetSelectedState();
    state.AutoPoll = true;
    state.ContinuousPoll = ContinuousSelected();
    timer_.SetInterval(AutoPollPeriods()[period_].ms);
    timer_.Start();
    commands_.SetEnabled(TConsoleCommand::AutoPoll, false);
    commands_.SetEnabled(TConsoleCommand::Stop, true);
}

void TAutoPoll::PollChild(IFrameChild& child) {
    if (child.IsMinimised()) {
        qCDebug(lcDeskConsole) << "auto-poll passes over a minimised child";
        return;
    }
    IDeviceForm* form = child.DeviceForm();
    if (!form) {
        qCDebug(lcDeskConsole) << "auto-poll passes over a child that is no device window";
        frame_.ShowStatusText(kCommandNotSupported);
    } else if (!form->MayAutoPoll()) {
        qCDebug(lcDeskConsole) << "auto-poll passes over a window that is busy or holds unsaved input";
    } else {
        form->ReadFromDevice();
    }
}

void TAutoPoll::Tick() {
    // The timer is off while the tick runs and restarts at its end, so ticks
    // never overlap and the period counts from the end of one to the next.
    // Reads serve events, so a restart of auto-poll during a read could bring
    // a second tick in: the running one carries on for both.
    if (ticking_)
        return;
    // A window's request (an upload block) waits and serves events: the busy
    // link would refuse a poll, and the refused read would set the abort
    // flag and end that request. The tick is skipped; the timer runs on.
    if (link_.GetBusy())
        return;
    ticking_ = true;
    timer_.Stop();
    const TSelectedState& state = *link_.GetSelectedState();
    for (int i = 0; i < frame_.ChildCount(); ++i) {
        if (IFrameChild* child = frame_.Child(i))
            PollChild(*child);
        if (!state.AutoPoll) {
            ticking_ = false;
            return;
        }
    }
    frame_.NotifyPlugins(pnAutoPollTick);
    ticking_ = false;
    if (state.AutoPoll)
        timer_.Start();
}

void TAutoPoll::Stop() {
    TSelectedState& state = *link_.GetSelectedState();
    if (state.AutoPoll) {
        commands_.SetEnabled(TConsoleCommand::Stop, false);
        commands_.SetEnabled(TConsoleCommand::AutoPoll, true);
        state.AutoPoll = false;
        state.ContinuousPoll = false;
        timer_.Stop();
    }
    if (link_.GetBusy()) {
        link_.SetAbort(true);
        return;
    }
    if (ContinuousSelected()) {
        commands_.EnableViewCommands(true);
        commands_.SetEnabled(TConsoleCommand::Stop, false);
        commands_.SetEnabled(TConsoleCommand::AutoPoll, true);
        commands_.EnableWindowCommands(true);
    }
}
