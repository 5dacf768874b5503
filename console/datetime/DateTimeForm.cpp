/*
 * Builds the date and time window on top of TDateTimeWindow. The form lays out the station panel
 * and two boxed clock labels, gives the logic a callback that refreshes them, and passes the
 * frame's read and write commands on to it. ShowDateTimeForm reads the clock first and creates the
 * form only when that read gave a value, so the window never opens empty.
 */
#include "datetime/DateTimeForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {

// Gives the box its own layout holding the label, so each box can take only one clock label.
QLabel* NewClockLabel(QGroupBox* box, const char* name) {
    auto* label = new QLabel(box);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(16);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(box))->addWidget(label);
    return label;
}

}  // namespace

// The labels are built from their boxes in the initialiser list; this works only because
// deviceBox_ and computerBox_ are declared before their labels.
TDateTimeForm::TDateTimeForm(const TDeviceWindowContext& context, ILocalClock& clock, const TSelectedState& state,
                             const TDeviceDateTime& opened, QWidget* parent)
    : TDeviceWindow(context, parent),
      logic_(context.link, context.messages, clock, state, opened),
      deviceBox_(new QGroupBox(this)),
      deviceLabel_(NewClockLabel(deviceBox_, "lDeviceDateTime")),
      computerBox_(new QGroupBox(this)),
      computerLabel_(NewClockLabel(computerBox_, "lComputerDateTime")) {
    setWindowTitle(QStringLiteral("Дата и время"));
    deviceBox_->setObjectName(QStringLiteral("gbDeviceDateTime"));
    computerBox_->setObjectName(QStringLiteral("cbComputerDateTime"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewStationPanel(state.Station.Name));
    layout->addWidget(deviceBox_);
    layout->addWidget(computerBox_);
    // Lets Write refresh the labels before its confirmation box appears.
    logic_.SetShowClocks([this] { ShowDeviceDateTime(); });
    // Shows the read that let the window open.
    ShowDeviceDateTime();
}

void TDateTimeForm::ShowDeviceDateTime() {
    const TClockTexts texts = logic_.Texts();
    deviceLabel_->setText(texts.device);
    deviceBox_->setTitle(texts.deviceCaption);
    computerLabel_->setText(texts.computer);
    computerBox_->setTitle(texts.computerCaption);
}

void TDateTimeForm::ReadFromDevice() {
    // A failed read leaves the labels on their previous values.
    if (logic_.Read())
        ShowDeviceDateTime();
}

void TDateTimeForm::WriteToDevice() { logic_.Write(); }

TClockTexts TDateTimeForm::ShownTexts() const {
    return {deviceLabel_->text(), deviceBox_->title(), computerLabel_->text(), computerBox_->title()};
}

int ShowDateTimeForm(QMdiArea& frame, const TDeviceWindowContext& context, ILocalClock& clock) {
    const TSelectedState& state = *context.link.GetSelectedState();
    const TDeviceDateTime opened = ReadDeviceDateTime(context.link, state, context.messages);
    // Nothing is created when the read fails, since the read has already reported why.
    if (!opened.HasValue())
        return 1;
    auto* form = new TDateTimeForm(context, clock, state, opened);
    QMdiSubWindow* child = AddDeviceWindow(frame, form);
    // There is no maximise button, and the fixed size set after the layout is in place keeps the
    // window from being resized.
    child->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    form->setFixedSize(form->sizeHint());
    child->show();
    return 0;
}
