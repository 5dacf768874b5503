// The one message-box double of the tests: it records every box the code
// under test shows and answers questions from a script. A question beyond
// the script gets the unscripted answer, No unless the test says otherwise,
// so a destructive command is never confirmed by accident.
#pragma once

#include "MessageBoxes.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class TScriptedMessageBoxes : public IMessageBoxes {
public:
    TMessageAnswer Show(const TMessageBoxRequest& request) override {
        shown_.push_back(request);
        if (WhileShown)
            WhileShown(request);
        if (request.Buttons != TMessageButtons::YesNo)
            return TMessageAnswer::Ok;
        if (script_.empty())
            return unscripted_;
        const TMessageAnswer answer = script_.front();
        script_.pop_front();
        return answer;
    }

    // The answers to the next questions, in order.
    void Answer(TMessageAnswer answer) { script_.push_back(answer); }
    void AnswerYesNo(const std::vector<bool>& answers) {
        for (const bool yes : answers)
            Answer(yes ? TMessageAnswer::Yes : TMessageAnswer::No);
    }
    void SetUnscriptedAnswer(TMessageAnswer answer) { unscripted_ = answer; }
    // Runs while each box is open, as the operator's other clicks would.
    std::function<void(const TMessageBoxRequest&)> WhileShown;

    const std::vector<TMessageBoxRequest>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); }

    // The texts of the boxes of one sort, in order: questions, error boxes,
    // and the other boxes with OK.
    QStringList Questions() const {
        return Texts([](const TMessageBoxRequest& r) { return r.Buttons == TMessageButtons::YesNo; });
    }
    QStringList Errors() const {
        return Texts([](const TMessageBoxRequest& r) {
            return r.Buttons == TMessageButtons::Ok && r.Icon == TMessageIcon::Error;
        });
    }
    QStringList Infos() const {
        return Texts([](const TMessageBoxRequest& r) {
            return r.Buttons == TMessageButtons::Ok && r.Icon != TMessageIcon::Error;
        });
    }
    // Every box as one line, "ask: ", "error: " or "info: " and its text.
    QStringList Lines() const {
        QStringList lines;
        for (const TMessageBoxRequest& r : shown_) {
            const char* sort = r.Buttons == TMessageButtons::YesNo ? "ask: "
                               : r.Icon == TMessageIcon::Error     ? "error: "
                                                                   : "info: ";
            lines << QLatin1String(sort) + r.Text;
        }
        return lines;
    }

private:
    template <typename Predicate>
    QStringList Texts(Predicate matches) const {
        QStringList texts;
        for (const TMessageBoxRequest& r : shown_)
            if (matches(r))
                texts << r.Text;
        return texts;
    }

    std::deque<TMessageAnswer> script_;
    TMessageAnswer unscripted_ = TMessageAnswer::No;
    std::vector<TMessageBoxRequest> shown_;
};
