/*
 * Builds the discrete-output window. A row of radio buttons picks the output, and three tool
 * buttons send it to the active, inactive or pulsed state through the logic object; the pulse uses
 * the duration typed in the field beside them. ShowDiscretOutForm opens the window at a fixed size
 * for the link's selected state.
 */
#include "discrete/DiscretOutForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* NewSwitchButton(const char* name, const QString& caption, const QString& hint) {
    // Created without a parent; adding it to the layout in the constructor gives it one.
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    return button;
}

}  // namespace

TDiscretOutForm::TDiscretOutForm(const TDeviceWindowContext& context, const TSelectedState& state, QWidget* parent)
    : TDeviceWindow(context, parent),
      logic_(context.link, context.messages, state),
      outputs_(new QButtonGroup(this)),
      pulse_(new QLineEdit(QStringLiteral("200"))),
      active_(NewSwitchButton("btnTU10", QStringLiteral("Активное"), QStringLiteral("Реле — в активное состояние"))),
      inactive_(
          NewSwitchButton("btnTU11", QStringLiteral("Неактивное"), QStringLiteral("Реле — в неактивное состояние"))),
      pulseButton_(NewSwitchButton("btnTU1pulse", QStringLiteral("Импульс"),
                                   QStringLiteral("Реле — в активное состояние на заданное время"))) {
    setWindowTitle(QStringLiteral("Дискретные выводы"));
    auto* choice = new QGroupBox(QStringLiteral("Дискретный вывод"));
    choice->setObjectName(QStringLiteral("rgDiscret"));
    auto* columns = new QHBoxLayout(choice);
    for (int output = 0; output < kDiscretOutputCount; ++output) {
        auto* item = new QRadioButton(QString::number(output));
        // The button id is the output number, which ChosenOutput reads back.
        outputs_->addButton(item, output);
        columns->addWidget(item);
    }
    // With one button checked from the start, the exclusive group always has a checked button, so
    // checkedId never returns -1.
    outputs_->button(0)->setChecked(true);

    pulse_->setObjectName(QStringLiteral("ePulse"));
    pulse_->setMaximumWidth(80);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(active_);
    buttons->addWidget(inactive_);
    buttons->addWidget(pulseButton_);
    buttons->addWidget(pulse_);
    buttons->addWidget(new QLabel(QStringLiteral("мс")));
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewStationPanel(state.Station.Name));
    layout->addWidget(choice);
    layout->addLayout(buttons);

    // The chosen output is read at the moment of the click, not when the window was built.
    connect(active_, &QToolButton::clicked, this, [this] { logic_.SetActive(ChosenOutput()); });
    connect(inactive_, &QToolButton::clicked, this, [this] { logic_.SetInactive(ChosenOutput()); });
    connect(pulseButton_, &QToolButton::clicked, this, &TDiscretOutForm::PulseClick);
}

uint8_t TDiscretOutForm::ChosenOutput() const { return uint8_t(outputs_->checkedId()); }

void TDiscretOutForm::PulseClick() {
    // Only a duration the logic rejects needs the operator's attention; every other outcome
    // returns here.
    if (logic_.Pulse(ChosenOutput(), pulse_->text()) != TOutputResult::BadDuration)
        return;
    // Selects the typed text and focuses the field so the operator can retype it at once.
    pulse_->selectAll();
    pulse_->setFocus();
}

void ShowDiscretOutForm(QMdiArea& frame, const TDeviceWindowContext& context) {
    // Uses the default extra buttons, so the window gets a minimise button but no maximise.
    ShowFixedDeviceWindow(frame, new TDiscretOutForm(context, *context.link.GetSelectedState()));
}
