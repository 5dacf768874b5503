/*
 * Builds the port settings dialog: a transport combo box over a stacked widget holding one page
 * per transport, added in the combo's item order so the item index is the page index. SetValues
 * copies a TPortDialogValues into the controls and Values reads every control back, hidden pages
 * included. OkClick checks the read values with PortDialogRefusal and accepts only when nothing is
 * refused; otherwise it shows the refusal and stays open. Every control gets an object name
 * through Named as it is created.
 */
#include "PortSettingsForm.h"

#include "MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* Edit(QWidget* parent, const char* name) { return Named(new QLineEdit(parent), name); }

QComboBox* List(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = Named(new QComboBox(parent), name);
    // Items go in the given order, so an item's index is the code the matching TPortDialogValues
    // field holds.
    box->addItems(items);
    return box;
}

}  // namespace

TPortSettingsForm::TPortSettingsForm(QWidget* parent, IMessageBoxes& boxes) : QDialog(parent), boxes_(boxes) {
    setObjectName(QStringLiteral("PortSettingsForm"));
    setWindowTitle(QStringLiteral("Настройка порта"));

    // The item order is the Transport code (0 COM port, 1 virtual port, 2 COM server, 3 TCP/IP);
    // it must match the page order below and TransportItem and PortType in the dialog logic.
    transport_ = List(this, "ComboBox2",
                      {QStringLiteral("COM-порт "), QStringLiteral("Виртуальный порт"), QStringLiteral("СОМ-сервер"),
                       QStringLiteral("Сеть TCP/IP")});
    auto* choice = new QFormLayout;
    choice->addRow(QStringLiteral("Рабочий порт"), transport_);

    pages_ = Named(new QStackedWidget(this), "PageControl1");
    // Pages are added in transport item order; ComboBox2Change shows page N for item N.
    pages_->addWidget(SerialPage());
    pages_->addWidget(VirtualPortPage());
    pages_->addWidget(ComServerPage());
    pages_->addWidget(NetPage());
    // Connected only after all four pages exist, so any index change finds its page.
    connect(transport_, &QComboBox::currentIndexChanged, this, &TPortSettingsForm::ComboBox2Change);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, &TPortSettingsForm::OkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
}

QWidget* TPortSettingsForm::SerialPage() {
    auto* page = Named(new QWidget, "TabSheet1");
    QStringList names;
    // COM1 to COM255 are always listed, whatever the system has; the ports the system reports are
    // appended after them by their system location.
    for (int n = 1; n <= 255; ++n)
        names << QStringLiteral("COM%1").arg(n);
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names << port.systemLocation();
    portName_ = List(page, "PortComboBox", names);
    // Editable, so a name missing from the list can be typed, and SetValues can show a stored name
    // that matches no item.
    portName_->setEditable(true);
    speed_ = List(page, "SpeedComboBox", {"100", "1200", "2400", "4800", "9600", "19200", "115200"});
    // Any speed may be typed; PortDialogRefusal checks it against kLowestBaudRate and
    // kHighestBaudRate.
    speed_->setEditable(true);
    // Item index is data bits minus 5: index 0 is 5 bits, index 3 is 8 bits.
    dataBits_ = List(page, "DataComboBox", {"5", "6", "7", "8"});
    parity_ = List(page, "ParityComboBox", {"None", "Odd", "Even", "Mark", "Space"});
    // Indices 0 to 2 are the StopItem codes; the middle item reads "1,5" with the decimal comma.
    stopBits_ = List(page, "StopComboBox", {"1", "1,5", "2"});
    initString_ = Edit(page, "Edit4");
    carrierDetect_ = Named(new QCheckBox(QStringLiteral("Проверять сигнал CarrierDetect"), page), "CheckBox1");
    receiptsOff_ = Named(new QCheckBox(QStringLiteral("Обмен данными без квитирования"), page), "CheckBox2");

    // The serial line's controls and the modem's controls sit in two separate boxes on the same
    // page.
    auto* line = new QGroupBox(QStringLiteral("Выделенный канал"), page);
    auto* lineForm = new QFormLayout(line);
    lineForm->addRow(QStringLiteral("Имя порта"), portName_);
    lineForm->addRow(QStringLiteral("Скорость"), speed_);
    lineForm->addRow(QStringLiteral("Бит данных"), dataBits_);
    lineForm->addRow(QStringLiteral("Контроль"), parity_);
    lineForm->addRow(QStringLiteral("Стоп биты"), stopBits_);
    auto* modem = new QGroupBox(QStringLiteral("Модем"), page);
    auto* modemForm = new QFormLayout(modem);
    modemForm->addRow(QStringLiteral("Строка инициализации"), initString_);
    modemForm->addRow(carrierDetect_);
    modemForm->addRow(receiptsOff_);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(line);
    layout->addWidget(modem);
    return page;
}

QWidget* TPortSettingsForm::VirtualPortPage() {
    auto* page = Named(new QWidget, "TabSheet2");
    virtualPort_ = Edit(page, "Edit1");
    // Index 0 is client and 1 is server, the VirtualRole codes.
    virtualRole_ = List(page, "ComboBox1", {QStringLiteral("Клиент"), QStringLiteral("Сервер")});
    // Number fields stay free text here; their ranges are checked only when Ok is pressed.
    packetKind_ = Edit(page, "Edit2");
    reserve_ = Edit(page, "Edit3");
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Номер порта"), virtualPort_);
    form->addRow(QStringLiteral("Тип подключения"), virtualRole_);
    form->addRow(QStringLiteral("Тип пакетов"), packetKind_);
    form->addRow(QStringLiteral("Резерв"), reserve_);
    return page;
}

QWidget* TPortSettingsForm::ComServerPage() {
    auto* page = Named(new QWidget, "TabSheet3");
    machineName_ = Edit(page, "Edit6");
    // The COM server's port is shown one higher than the stored number; the dialog logic converts
    // both ways.
    comServerPort_ = Edit(page, "Edit5");
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Имя компьютера"), machineName_);
    form->addRow(QStringLiteral("№ порта"), comServerPort_);
    return page;
}

QWidget* TPortSettingsForm::NetPage() {
    auto* page = Named(new QWidget, "TabSheet4");
    ipAddress_ = Edit(page, "Edit7");
    ipPort_ = Named(new QSpinBox(page), "SpinEdit1");
    // The spin box clamps whatever is typed or set to 0..65535, so IpPort read from this form is
    // always in range.
    ipPort_->setRange(0, 65535);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Адрес"), ipAddress_);
    form->addRow(QStringLiteral("Порт"), ipPort_);
    return page;
}

// A QComboBox reports -1 when it has no current item; clamping to 0 keeps a page shown instead of
// none.
void TPortSettingsForm::ComboBox2Change(int index) { pages_->setCurrentIndex(std::max(index, 0)); }

void TPortSettingsForm::SetValues(const TPortDialogValues& v) {
    transport_->setCurrentIndex(v.Transport);
    // Called directly as well: currentIndexChanged is not emitted when the index does not change,
    // such as Transport 0 on a new form whose combo already shows item 0.
    ComboBox2Change(v.Transport);
    // A stored name that is no "COMn" (a device path) is shown as it stands.
    portName_->setCurrentText(v.PortName);
    // On an editable combo the text goes into its edit field, so a speed that is not in the list
    // is shown as stored.
    speed_->setCurrentText(v.Speed);
    // The item codes are used as indices directly; PortDialogValues clamps them into each combo's
    // range beforehand.
    dataBits_->setCurrentIndex(v.DataItem);
    parity_->setCurrentIndex(v.ParityItem);
    stopBits_->setCurrentIndex(v.StopItem);
    initString_->setText(v.InitString);
    carrierDetect_->setChecked(v.CarrierDetect);
    receiptsOff_->setChecked(v.ReceiptsOff);
    virtualPort_->setText(v.VirtualPortNumber);
    virtualRole_->setCurrentIndex(v.VirtualRole);
    packetKind_->setText(v.VirtualPacketKind);
    reserve_->setText(v.VirtualReserve);
    machineName_->setText(v.MachineName);
    comServerPort_->setText(v.ComServerPort);
    ipAddress_->setText(v.IpAddress);
    // setValue clamps to the spin box's 0..65535 range.
    ipPort_->setValue(v.IpPort);
}

// Every control is read whatever transport is chosen, so the other pages' values come back too and
// are checked and taken back with them.
TPortDialogValues TPortSettingsForm::Values() const {
    TPortDialogValues v;
    v.Transport = transport_->currentIndex();
    // currentText of an editable combo is its edit text, spaces included; trimming happens only
    // when values are taken back.
    v.PortName = portName_->currentText();
    v.Speed = speed_->currentText();
    v.DataItem = dataBits_->currentIndex();
    v.ParityItem = parity_->currentIndex();
    v.StopItem = stopBits_->currentIndex();
    v.InitString = initString_->text();
    v.CarrierDetect = carrierDetect_->isChecked();
    v.ReceiptsOff = receiptsOff_->isChecked();
    v.VirtualPortNumber = virtualPort_->text();
    v.VirtualRole = virtualRole_->currentIndex();
    v.VirtualPacketKind = packetKind_->text();
    v.VirtualReserve = reserve_->text();
    v.MachineName = machineName_->text();
    v.ComServerPort = comServerPort_->text();
    v.IpAddress = ipAddress_->text();
    v.IpPort = ipPort_->value();
    return v;
}

void TPortSettingsForm::OkClick() {
    // Only the first bad field is named; pressing Ok again after the fix checks all fields anew.
    if (const std::optional<QString> refusal = PortDialogRefusal(Values())) {
        boxes_.ShowError(*refusal);
        return;
    }
    // Accepting ends exec with Accepted, the one result after which the caller reads Values.
    accept();
}
