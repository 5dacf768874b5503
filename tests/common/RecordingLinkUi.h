// The one stand-in for the window around a link host (ILinkHostUi): it
// records everything the host shows and answers the two questions the host
// asks (the password dialog and the continuous-polling button). A test
// wires the console's side through the hooks: onStop runs for the Stop
// command.
#pragma once

#include "host/LinkHostUi.h"

#include <functional>
#include <map>
#include <vector>

// Every override only appends to or assigns the public fields below, and nothing is ever cleared,
// so a test reads the whole history since construction.
class TRecordingUi : public ILinkHostUi {
public:
    // One LogRawBlock call, kept whole; Raw joins them by direction.
    struct TRawBlock {
        QString Direction;
        QByteArray Bytes;
    };
    struct TCountdown {
        QString Text, Caption, ButtonText;
        int Seconds = 0;
    };

    void SetClockText(const QString& text) override { clockText = text; }
    void SetPortText(const QString& text) override { portText = text; }
    // Status texts and progress are kept in order, unlike the clock and port texts, which keep
    // only the last value.
    void SetStatusText(const QString& text) override { statusTexts.push_back(text); }
    void SetProgressPosition(int percent) override { progress.push_back(percent); }
    void AddLog(int level, const QString& text) override { logs.push_back({level, text}); }
    void LogRawBlock(const QString& direction, const QByteArray& bytes) override {
        rawBlocks.push_back({direction, bytes});
    }
    void LogPacket(const TLinkPacket& packet, TPacketDirection direction) override {
        loggedPackets.push_back({packet, direction});
    }
    // The count rises before onStop runs, so the hook already sees its own call counted.
    void RunStopCommand() override {
        ++stopCommands;
        if (onStop)
            onStop();
    }
    void EnableViewCommands(bool enabled) override { viewCommands.push_back(enabled); }
    // buttons keeps only each button's last state, while buttonChanges counts every call,
    // including one that repeats the same state.
    void SetToolButtonEnabled(TToolButton button, bool enabled) override {
        buttons[button] = enabled;
        ++buttonChanges;
    }
    bool ContinuousButtonDown() override { return continuousDown; }
    // The text is recorded before onError runs, so the hook finds it in errors.
    void ShowErrorMessage(const QString& text) override {
        errors.push_back(text);
        if (onError)
            onError(text);
    }
    // onPassword runs before the password is filled in; with confirmPassword false the password is
    // left untouched.
    void RunPasswordDialog(TDevicePassword& password) override {
        ++passwordDialogs;
        if (onPassword)
            onPassword();
        if (confirmPassword) {
            password.Password = passwordToEnter;
            password.Entered = true;
        }
    }
    void SetHostEnabled(bool enabled) override { hostEnabled = enabled; }
    void SetReadyIndicator(bool ready) override { readyIndicator = ready; }
    void SetReadyIndicatorVisible(bool visible) override { readyVisible = visible; }
    void ShowCountdownMessage(const QString& text, const QString& caption, const QString& buttonText,
                              int seconds) override {
        countdowns.push_back({text, caption, buttonText, seconds});
    }

    // Concatenates the blocks of that direction in the order they were logged: "ab" then "cd" give
    // "abcd"; a direction never logged gives an empty array.
    QByteArray Raw(const QString& direction) const {
        QByteArray all;
        for (const auto& block : rawBlocks)
            if (block.Direction == direction)
                all += block.Bytes;
        return all;
    }

    QString clockText, portText;
    std::vector<QString> statusTexts;
    std::vector<int> progress;
    std::vector<std::pair<int, QString>> logs;
    std::vector<TRawBlock> rawBlocks;
    std::vector<std::pair<TLinkPacket, TPacketDirection>> loggedPackets;
    int stopCommands = 0;
    std::function<void()> onStop;
    std::vector<bool> viewCommands;
    std::map<TToolButton, bool> buttons;
    int buttonChanges = 0;
    // The answer ContinuousButtonDown returns; the button starts up.
    bool continuousDown = false;
    std::vector<QString> errors;
    std::function<void(const QString&)> onError;  // runs while the box is "open"
    int passwordDialogs = 0;
    std::function<void()> onPassword;  // runs while the dialog is "open"
    bool confirmPassword = false;
    int32_t passwordToEnter = 0;
    // The host starts enabled; the ready indicator starts off and hidden.
    bool hostEnabled = true;
    bool readyIndicator = false;
    bool readyVisible = false;
    std::vector<TCountdown> countdowns;
};
