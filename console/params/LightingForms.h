// The value editors of the outdoor-lighting parameters: the brightness per
// day type (four track bars with their fields) and the holiday list (dates
// with the day type the controller applies to them).
#pragma once

#include "params/EditorTexts.h"
#include "params/HolidayList.h"
#include "params/ParamRows.h"

#include "MessageBoxes.h"

#include <QDialog>

#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSlider;
class QTableWidget;

class TBrigtnessLevel : public QDialog, public IValueEditor {
    Q_OBJECT
public:
    explicit TBrigtnessLevel(IMessageBoxes& messages, QWidget* parent = nullptr);

    // A field that is no number shows the conversion error; the dialog then
    // does not open.
    void SetText(const QString& text) override;
    bool GetText(QString& text) override;
    bool Execute() override;
    void Recommended();

    std::array<QSlider*, TBrightnessLogic::kLevels> TrackBars;
    std::array<QLineEdit*, TBrightnessLogic::kLevels> Edits;

private:
    void ShowLevels();

    IMessageBoxes& messages_;
    TBrightnessLogic logic_;
    bool refused_ = false;
};

class THolidays : public QDialog, public IValueEditor {
    Q_OBJECT
public:
    explicit THolidays(IMessageBoxes& messages, QWidget* parent = nullptr);

    void SetText(const QString& text) override;
    bool GetText(QString& text) override;
    bool Execute() override;

    // "Добавить", "Удалить", a click on a row, a picked date, a new type.
    void AddClicked();
    void DeleteClicked();
    void SelectRow(int row);
    void DatePicked();
    void TypeChanged(int type);

    const THolidayList& List() const { return list_; }

    QTableWidget* StringGrid1;
    QLineEdit* Edit1;  // day
    QLineEdit* Edit2;  // month
    QComboBox* ComboBox1;
    QDateEdit* DateTimePicker1;
    QLabel* Label5;

private:
    void ShowList();

    IMessageBoxes& messages_;
    THolidayList list_;
};
