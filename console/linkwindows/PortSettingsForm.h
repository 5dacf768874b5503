// The port settings dialog "Настройка порта": the transport choice over one
// page per transport (only the chosen one shown), "Ok" and "Отмена". It
// only shows and collects TPortDialogValues; "Ok" keeps the dialog open
// with a box naming the first bad field until every field is good.
#pragma once

#include "PortSettingsLogic.h"

#include <QDialog>

class IMessageBoxes;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

class TPortSettingsForm : public QDialog {
    Q_OBJECT
public:
    TPortSettingsForm(QWidget* parent, IMessageBoxes& boxes);

    void SetValues(const TPortDialogValues& values);
    TPortDialogValues Values() const;
    QStackedWidget* Pages() const { return pages_; }

    // "Ok": accepts only good values.
    void OkClick();

private:
    QWidget* SerialPage();
    QWidget* VirtualPortPage();
    QWidget* ComServerPage();
    QWidget* NetPage();
    void ComboBox2Change(int index);

    IMessageBoxes& boxes_;
    QComboBox* transport_ = nullptr;  // ComboBox2
    QStackedWidget* pages_ = nullptr;
    QComboBox* portName_ = nullptr;       // PortComboBox
    QComboBox* speed_ = nullptr;          // SpeedComboBox
    QComboBox* dataBits_ = nullptr;       // DataComboBox
    QComboBox* parity_ = nullptr;         // ParityComboBox
    QComboBox* stopBits_ = nullptr;       // StopComboBox
    QLineEdit* initString_ = nullptr;     // Edit4
    QCheckBox* carrierDetect_ = nullptr;  // CheckBox1
    QCheckBox* receiptsOff_ = nullptr;    // CheckBox2
    QLineEdit* virtualPort_ = nullptr;    // Edit1
    QComboBox* virtualRole_ = nullptr;    // ComboBox1
    QLineEdit* packetKind_ = nullptr;     // Edit2
    QLineEdit* reserve_ = nullptr;        // Edit3
    QLineEdit* comServerPort_ = nullptr;  // Edit5
    QLineEdit* machineName_ = nullptr;    // Edit6
    QLineEdit* ipAddress_ = nullptr;      // Edit7
    QSpinBox* ipPort_ = nullptr;          // SpinEdit1
};
