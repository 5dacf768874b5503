// The value editors of the connection parameters: the GPRS connection of a
// SIM card (user, password, access point, or a standard operator profile),
// the serial mode of a port ("115200 8E1") and the time zone ("GMT+03:00"),
// chosen from the Windows zones.
#pragma once

#include "params/ParamRows.h"

#include "DeskSettings.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;

class TSocketForm : public QDialog, public IValueEditor {
    Q_OBJECT
public:
    explicit TSocketForm(std::vector<TGprsProfileSetting> profiles, QWidget* parent = nullptr);

    void SetText(const QString& text) override;
    bool GetText(QString& text) override;
    bool Execute() override;

    QLineEdit* eUser;
    QLineEdit* ePassword;
    QComboBox* cbProfile;
    QLineEdit* eAccessPoint;

private:
    void ProfileChosen(int index);

    std::vector<TGprsProfileSetting> profiles_;
};

// Selects the item equal to the text, case ignored; no item when none is.
void SelectComboItem(QComboBox* combo, const QString& text);

class TCommForm : public QDialog, public IValueEditor {
    Q_OBJECT
public:
    explicit TCommForm(QWidget* parent = nullptr);

    void SetText(const QString& text) override;
    // False while no list has a choice (the row keeps its value); else the
    // chosen texts, an unchosen list giving an empty one (SerialEditorResult).
    bool GetText(QString& text) override;
    bool Execute() override;

    QComboBox* cbBaudrate;
    QComboBox* cbBitsPerChar;
    QComboBox* cbParity;
    QComboBox* cbStopBits;
};

class TTimeZoneForm : public QDialog, public IValueEditor {
    Q_OBJECT
public:
    // The zones' standard offsets are those of the year given.
    explicit TTimeZoneForm(int year, QWidget* parent = nullptr);

    // Selects the first zone of that offset text ("GMT+03:00").
    void SetText(const QString& text) override;
    // False while no zone is selected: the row keeps its value.
    bool GetText(QString& text) override;
    bool Execute() override;

    QListWidget* lbTimeZones;

private:
    int year_;
};
