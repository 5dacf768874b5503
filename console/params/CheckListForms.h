// The value editors that tick a set: the event registers saved with forced
// saving (register numbers) and the alarm events (event codes).
#pragma once

#include "params/ParamRows.h"

#include <QDialog>

class QListWidget;

// A dialog around one check list; the subclasses say how a text ticks it.
class TCheckListForm : public QDialog, public IValueEditor {
    Q_OBJECT
public:
    bool Execute() override;

    QListWidget* List() const { return list_; }
    std::vector<bool> Ticked() const;
    void SetTicked(const std::vector<bool>& ticked);

protected:
    TCheckListForm(const QString& caption, const QString& listName, const QStringList& items, const QString& okText,
                   QWidget* parent);

private:
    QListWidget* list_;
};

class TRegModesEditor : public TCheckListForm {
    Q_OBJECT
public:
    explicit TRegModesEditor(QWidget* parent = nullptr);

    void SetText(const QString& text) override;
    bool GetText(QString& text) override;
};

class TECodesForm : public TCheckListForm {
    Q_OBJECT
public:
    explicit TECodesForm(QWidget* parent = nullptr);

    void SetText(const QString& text) override;
    bool GetText(QString& text) override;
};
