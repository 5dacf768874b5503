// The console's message boxes as the device windows and commands use them:
// error, information and the yes/no question, behind an interface that tests
// script. The main window hands in the implementation that shows real boxes.
#pragma once

#include <QString>

class TC65Response;

class IOperatorMessages {
public:
    virtual ~IOperatorMessages() = default;
    virtual void ShowError(const QString& text) = 0;  // "Ошибка"
    virtual void ShowInfo(const QString& text) = 0;   // "Информация"
    virtual bool AskYesNo(const QString& text) = 0;   // "Подтверждение"; true only for Yes
};

// The boxes themselves: modal, owned by the given window.
class QWidget;
class TMessageBoxes : public IOperatorMessages {
public:
    explicit TMessageBoxes(QWidget* owner = nullptr) : owner_(owner) {}
    void ShowError(const QString& text) override;
    void ShowInfo(const QString& text) override;
    bool AskYesNo(const QString& text) override;

private:
    QWidget* owner_;
};

// Shows the error text of a response with ShowError; a missing or a good
// response has none and shows nothing (the link reported its own failures).
void ShowResponseError(IOperatorMessages& messages, const TC65Response* response);

// A response came back and it is no error answer of the controller.
bool ResponseAccepted(const TC65Response* response);

inline const QString kFormNotSupported = QStringLiteral("Форма не поддерживает данную операцию.");
