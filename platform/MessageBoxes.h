// Message boxes behind an interface, so that the logic that asks or reports
// can run in tests with a scripted answerer (tests/common). The QMessageBox
// implementation lives in widgets/QtMessageBoxes.h.
#pragma once

#include <QString>

enum class TMessageIcon { None, Information, Warning, Error, Question };
enum class TMessageButtons { Ok, YesNo };
enum class TMessageAnswer { Ok, Yes, No };

// The caption of every error box.
inline const QString kErrorCaption = QStringLiteral("Ошибка");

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
    // The link's error box, "Ошибка" as well: a box without a title of its
    // own gets the program's long name from the window manager, cut to fit.
    void ShowErrorMessage(const QString& text);
};
