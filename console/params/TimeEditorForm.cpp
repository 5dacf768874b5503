/*
 * A modal dialog that edits a duration in days, hours, minutes, seconds and milliseconds spin
 * boxes. SetText decodes the duration text into the boxes and GetText rebuilds the text from their
 * values.
 */
#include "params/TimeEditorForm.h"

#include "params/DialogButtons.h"
#include "text/DurationText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <algorithm>

namespace {

// Every box has 0 as its minimum.
QSpinBox* NewSpin(int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, maximum);
    return spin;
}

constexpr int kMaxDays = 999;

}  // namespace

TTimeEditorForm::TTimeEditorForm(QWidget* parent)
    : QDialog(parent),
      eDD(NewSpin(kMaxDays, this)),
      eHH(NewSpin(23, this)),
      eMM(NewSpin(59, this)),
      eSS(NewSpin(59, this)),
      eMS(NewSpin(999, this)) {
    setWindowTitle(QStringLiteral("Время"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Сутки"), eDD);
    form->addRow(QStringLiteral("Часы"), eHH);
    form->addRow(QStringLiteral("Минуты"), eMM);
    form->addRow(QStringLiteral("Секунды"), eSS);
    form->addRow(QStringLiteral("Миллисек."), eMS);
    form->addRow(NewOkCancel(this));
}

void TTimeEditorForm::SetText(const QString& text) {
    // Text that cannot be parsed shows as zero in every box.
    const TDurationParts parts = DecodeDuration(StrToDuration(text).value_or(0));
    // a longer duration than the box holds shows as its largest value
    eDD->setValue(static_cast<int>(std::min<int64_t>(parts.Days, kMaxDays)));
    eHH->setValue(static_cast<int>(parts.Hours));
    eMM->setValue(static_cast<int>(parts.Minutes));
    eSS->setValue(static_cast<int>(parts.Seconds));
    eMS->setValue(static_cast<int>(parts.Milliseconds));
}

bool TTimeEditorForm::GetText(QString& text) {
    // The brace order follows TDurationParts' field order: days, hours, minutes, seconds,
    // milliseconds. A total that cannot be computed gives the text for zero, and the result is
    // always true.
    const TDurationParts parts{eDD->value(), eHH->value(), eMM->value(), eSS->value(), eMS->value()};
    text = DurationToStr(parts.Total().value_or(0));
    return true;
}

bool TTimeEditorForm::Execute() { return ExecuteDialog(*this); }
