// The duration editor: days, hours, minutes, seconds and milliseconds in
// spin boxes, read from and written back as duration text.
#pragma once

#include "params/ParamRows.h"

#include <QDialog>

class QSpinBox;

class TTimeEditorForm : public QDialog, public IValueEditor {
    Q_OBJECT
public:
    explicit TTimeEditorForm(QWidget* parent = nullptr);

    void SetText(const QString& text) override;
    bool GetText(QString& text) override;
    bool Execute() override;

    QSpinBox* eDD;
    QSpinBox* eHH;
    QSpinBox* eMM;
    QSpinBox* eSS;
    QSpinBox* eMS;
};
