/*
 * Builds the time-source window from times already read: a station panel above two groups, each
 * with one bold, centred time label. ShowItvTimeForm reads the times first and opens the window
 * only when both arrived.
 */
#include "service/ItvTimeForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QVBoxLayout>

namespace {

// Adds a titled group with one label holding the formatted time to layout, and returns the label
// so the form can read its text back.
QLabel* NewTimeGroup(QVBoxLayout* layout, const QString& title, const char* labelName, TDateTime value) {
    auto* group = new QGroupBox(title);
    auto* label = new QLabel(ItvTimeText(value), group);
    label->setObjectName(QLatin1String(labelName));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(16);
    label->setFont(font);
    (new QVBoxLayout(group))->addWidget(label);
    layout->addWidget(group);
    return label;
}

}  // namespace

TItvTimeForm::TItvTimeForm(const TDeviceWindowContext& context, const TSelectedState& state, const TItvTimes& times,
                           QWidget* parent)
    : TDeviceWindow(context, parent) {
    setWindowTitle(QStringLiteral("Дата и время на ИТВ"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewStationPanel(state.Station.Name));
    // The times are fixed at construction, so the labels never change after this.
    itv_ = NewTimeGroup(layout, QStringLiteral("ИТВ"), "lDeviceDateTime", times.Itv);
    device_ = NewTimeGroup(layout, QStringLiteral("ТС65"), "lComputerDateTime", times.Device);
}

// These return the label texts as built, in the ItvTimeText format.
QString TItvTimeForm::ItvText() const { return itv_->text(); }
QString TItvTimeForm::DeviceText() const { return device_->text(); }

int ShowItvTimeForm(QMdiArea& frame, const TDeviceWindowContext& context) {
    // The selected state is dereferenced without a check, so it must exist when the command runs.
    const TSelectedState& state = *context.link.GetSelectedState();
    const auto times = ReadItvTimes(context.link, state);
    // If either time is missing, only a message is shown and 1 is returned; no window opens.
    if (!times) {
        context.messages.ShowInfo(QStringLiteral("ИТВ не подключён или время ещё не синхронизировалось."));
        return 1;
    }
    ShowFixedDeviceWindow(frame, new TItvTimeForm(context, state, *times));
    return 0;
}
