// The Qt widgets behind the platform interfaces: QMessageBox for the message
// boxes and a QPlainTextEdit as the log's target lines.
#pragma once

#include "Loger.h"
#include "MessageBoxes.h"

#include <QPlainTextEdit>
#include <QPointer>

class TQtMessageBoxes : public IMessageBoxes {
public:
    explicit TQtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    TMessageAnswer Show(const TMessageBoxRequest& request) override;

private:
    QPointer<QWidget> parent_;
};

// The log pane: a read-only memo whose lines TLoger keeps.
class TPlainTextLogLines : public ILogLines {
public:
    explicit TPlainTextLogLines(QPlainTextEdit* edit) : edit_(edit) {}
    int Count() const override;
    void Append(const QString& line) override;
    void RemoveFirst(int count) override;
    void BeginUpdate() override;
    void EndUpdate() override;

private:
    QPointer<QPlainTextEdit> edit_;
};
