// The AT console's logic: the lines of the command memo sent one by one to
// the controller's GSM module, each answer added to an answer memo that
// keeps its last 65 lines. A line is sent as it stands, so one holding a
// control character (a pasted CR, Ctrl-Z or ESC changes what the module
// runs) or too long for the wire stops the run before anything is sent.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"
#include "datetime/DeviceClock.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// An answer's lines: line feeds dropped, cut at every carriage return,
// empty pieces kept (an empty answer is one empty line).
QStringList SplitAtAnswer(const QString& answer);

// Why the command lines cannot be sent, naming the first bad line; nothing
// when every line may go.
std::optional<QString> AtCommandsRefusal(const QStringList& lines);

// Request 3/5. The module's answer, or nothing after a failure (whose
// error the response's text shows).
std::optional<QString> SendAtCommand(const QString& command, IControllerLink& link, const TSelectedState& state,
                                     IMessageBoxes& messages);

// The answer memo: the newest 65 lines.
class TAtAnswerLines {
public:
    static constexpr int kMaxLines = 65;

    void Append(const QString& answer);
    const std::deque<QString>& Lines() const { return lines_; }

private:
    std::deque<QString> lines_;
};

class TAtConsoleLogic {
public:
    TAtConsoleLogic(IControllerLink& link, IMessageBoxes& messages, ILocalClock& clock, const TSelectedState& state)
        : link_(link), messages_(messages), clock_(clock), state_(state) {}

    // Sends every non-empty line in order and adds each answer (an empty
    // one after a failure); afterAnswer runs after each. False when the
    // lines were refused and nothing was sent.
    bool Run(const QStringList& commandLines, const std::function<void()>& afterAnswer = {});

    const TAtAnswerLines& Answers() const { return answers_; }
    // The local date and time the last run ended.
    const QString& RunTime() const { return runTime_; }
    const TSelectedState& State() const { return state_; }

private:
    IControllerLink& link_;
    IMessageBoxes& messages_;
    ILocalClock& clock_;
    TSelectedState state_;
    TAtAnswerLines answers_;
    QString runTime_;
};
