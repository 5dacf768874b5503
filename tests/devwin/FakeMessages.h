// Message boxes that record what they showed and answer questions from a
// script (Yes unless told otherwise).
#pragma once

#include "devices/OperatorMessages.h"

#include <QStringList>

#include <deque>

class TFakeMessages : public IOperatorMessages {
public:
    QStringList shown;  // "error: ...", "info: ...", "ask: ..."
    std::deque<bool> answers;

    void ShowError(const QString& text) override { shown << QStringLiteral("error: ") + text; }
    void ShowInfo(const QString& text) override { shown << QStringLiteral("info: ") + text; }
    bool AskYesNo(const QString& text) override {
        shown << QStringLiteral("ask: ") + text;
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
