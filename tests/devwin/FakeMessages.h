// Message boxes that record what they showed and answer questions from a
// script (Yes unless told otherwise).
#pragma once

#include "MessageBoxes.h"

#include <QStringList>

#include <deque>

class TFakeMessages : public IMessageBoxes {
public:
    QStringList shown;  // "error: ...", "info: ...", "ask: ..."
    std::deque<bool> answers;

    TMessageAnswer Show(const TMessageBoxRequest& request) override {
        if (request.Buttons == TMessageButtons::YesNo) {
            shown << QStringLiteral("ask: ") + request.Text;
            return NextAnswer() ? TMessageAnswer::Yes : TMessageAnswer::No;
        }
        const bool error = request.Icon == TMessageIcon::Error;
        shown << (error ? QStringLiteral("error: ") : QStringLiteral("info: ")) + request.Text;
        return TMessageAnswer::Ok;
    }

private:
    bool NextAnswer() {
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
