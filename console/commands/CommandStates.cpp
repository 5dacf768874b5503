/*
 * Keeps one enabled flag per console command in an array indexed by the enum, and reports each
 * real change to an optional handler. The grouped setters and the tool-button mapping all go
 * through SetEnabled, so every change reaches the handler the same way.
 */
#include "commands/CommandStates.h"

TCommandStates::TCommandStates() {
    enabled_.fill(true);
    // Stop starts disabled; TAutoPoll::Start enables it once there is a poll to stop.
    enabled_[size_t(TConsoleCommand::Stop)] = false;
}

bool TCommandStates::IsEnabled(TConsoleCommand command) const { return enabled_[size_t(command)]; }

void TCommandStates::SetEnabled(TConsoleCommand command, bool enabled) {
    bool& slot = enabled_[size_t(command)];
    // An unchanged value returns early, so the handler hears only real changes and repeated calls
    // send nothing.
    if (slot == enabled)
        return;
    slot = enabled;
    if (onChange_)
        onChange_(command, enabled);
}

void TCommandStates::EnableViewCommands(bool enable) {
    for (auto command :
         {TConsoleCommand::MenuControl, TConsoleCommand::MenuTools, TConsoleCommand::MenuSettings,
          TConsoleCommand::MenuView, TConsoleCommand::MenuHelp, TConsoleCommand::Route, TConsoleCommand::Controller})
        SetEnabled(command, enable);
}

void TCommandStates::EnableWindowCommands(bool enable) {
    for (auto command : {TConsoleCommand::Write, TConsoleCommand::Refresh, TConsoleCommand::Save,
                         TConsoleCommand::Print, TConsoleCommand::Preview})
        SetEnabled(command, enable);
}

void TCommandStates::SetToolButtonEnabled(TToolButton button, bool enabled) {
    switch (button) {
    case TToolButton::Stop: return SetEnabled(TConsoleCommand::Stop, enabled);
    case TToolButton::AutoPoll: return SetEnabled(TConsoleCommand::AutoPoll, enabled);
    case TToolButton::Refresh: return SetEnabled(TConsoleCommand::Refresh, enabled);
    case TToolButton::Write: return SetEnabled(TConsoleCommand::Write, enabled);
    case TToolButton::Save: return SetEnabled(TConsoleCommand::Save, enabled);
    case TToolButton::Print: return SetEnabled(TConsoleCommand::Print, enabled);
    case TToolButton::Preview: return SetEnabled(TConsoleCommand::Preview, enabled);
    }
}
