// A text field with a pair of up and down arrows beside it: the arrows step
// the number in the text within a range, while the operator may still type
// any text, which the window checks when it uses it.
#pragma once

#include <QWidget>

class QLineEdit;

class TSpinEdit : public QWidget {
    Q_OBJECT
public:
    // name: the field's object name; the arrows are named name + "Up" / "Down".
    TSpinEdit(const QString& name, const QString& text, int minimum, int maximum, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* Field() const { return field_; }

private:
    void Step(int by);

    QLineEdit* field_;
    int minimum_;
    int maximum_;
};
