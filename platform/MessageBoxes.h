// Message boxes behind an interface, so that the logic that asks or reports
// can run in tests with a scripted answerer. The QMessageBox implementation
// lives in widgets/QtMessageBoxes.h.
#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <vector>

enum class TMessageIcon { None, Information, Warning, Error, Question };
enum class TMessageButtons { Ok, YesNo };
enum class TMessageAnswer { Ok, Yes, No };

struct TMessageBoxRequest {
    QString Caption;  // empty: no title text
    QString Text;
    TMessageIcon Icon = TMessageIcon::None;
    TMessageButtons Buttons = TMessageButtons::Ok;

    bool operator==(const TMessageBoxRequest&) const = default;
};

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Shows one modal box and returns the button pressed.
    virtual TMessageAnswer Show(const TMessageBoxRequest& request) = 0;

    // The console's boxes: "Ошибка", "Информация", "Подтверждение".
    void ShowError(const QString& text);
    void ShowInfo(const QString& text);
    bool AskYesNo(const QString& text);  // true only for Yes
    // The link's error box: no title text, error icon.
    void ShowErrorMessage(const QString& text);
};

// Records every box and answers from a script; an unscripted question is
// answered No, an unscripted OK box Ok.
class TScriptedMessageBoxes : public IMessageBoxes {
public:
    TMessageAnswer Show(const TMessageBoxRequest& request) override;

    void Answer(TMessageAnswer answer) { script_.push_back(answer); }
    // Runs while each box is open, as the operator's other clicks would.
    std::function<void(const TMessageBoxRequest&)> WhileShown;
    const std::vector<TMessageBoxRequest>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    std::deque<TMessageAnswer> script_;
    std::vector<TMessageBoxRequest> shown_;
};
