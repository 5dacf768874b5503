/*
 * Holds two service windows. The periodic-restart window runs one Step of its logic on each read
 * from the device and appends the new log lines. The state-information window shows the state text
 * read at opening and replaces it with a new read each time. The Show functions build each window
 * from the link's selected state and add it to the frame.
 */
#include "service/ServiceForms.h"

#include "service/StateInfo.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The shared read-only, unwrapped text pane of both windows, named for lookup.
QPlainTextEdit* NewReadOnlyText(const char* name) {
    auto* text = new QPlainTextEdit;
    text->setObjectName(QLatin1String(name));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setMinimumSize(480, 160);  // a log line with its date and time fits
    return text;
}

}  // namespace

TPeriodicalRestartForm::TPeriodicalRestartForm(const TDeviceWindowContext& context, TPeriodicRestartLogic logic,
                                               const QString& station, QWidget* parent)
    : TDeviceWindow(context, parent), logic_(std::move(logic)), log_(NewReadOnlyText("reLog")) {
    setWindowTitle(QStringLiteral("Периодический перезапуск"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewStationPanel(station));
    layout->addWidget(log_, 1);
}

void TPeriodicalRestartForm::ReadFromDevice() {
    // Only the lines Step adds beyond the count taken before are appended, so earlier lines are
    // never repeated.
    const qsizetype before = logic_.LogLines().size();
    logic_.Step();
    for (qsizetype i = before; i < logic_.LogLines().size(); ++i)
        log_->appendPlainText(logic_.LogLines()[i]);
}

TDebugInfoForm::TDebugInfoForm(const TDeviceWindowContext& context, const TSelectedState& state, const QString& text,
                               QWidget* parent)
    : TDeviceWindow(context, parent), state_(state), memo_(NewReadOnlyText("Memo")) {
    setWindowTitle(QStringLiteral("Информация о состоянии"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewStationPanel(state.Station.Name));
    layout->addWidget(memo_, 1);
    // The text read before opening is shown at once, without a second request.
    ShowStateText(text);
}

// Each read requests the state text anew and replaces the whole pane with it.
void TDebugInfoForm::ReadFromDevice() { ShowStateText(ReadStateText(context_.link, state_, context_.messages)); }

void TDebugInfoForm::ShowStateText(const QString& text) {
    // The lines from StateTextLines are joined with newlines and replace the pane's contents.
    memo_->setPlainText(StateTextLines(text).join(QLatin1Char('\n')));
}

void ShowPeriodicalRestartForm(QMdiArea& frame, const TDeviceWindowContext& context, TProtocolSettings& settings,
                               ILocalClock& clock, TRestartDeadline& deadline, const TReadyIndicator& ready) {
    const TSelectedState& state = *context.link.GetSelectedState();
    // Opening clears the shared deadline, so the countdown starts again from the next ready step,
    // whichever window takes it.
    deadline.Clear();
    TPeriodicRestartLogic logic(context.link, settings, clock, state, deadline, ready);
    // The logic is moved into the window, which from then on is its only holder.
    AddDeviceWindow(frame, new TPeriodicalRestartForm(context, std::move(logic), state.Station.Name))->show();
}

int ShowDebugInfoForm(QMdiArea& frame, const TDeviceWindowContext& context) {
    const TSelectedState& state = *context.link.GetSelectedState();
    const QString text = ReadStateText(context.link, state, context.messages);
    // An empty text opens no window and returns 1.
    if (text.isEmpty())
        return 1;
    AddDeviceWindow(frame, new TDebugInfoForm(context, state, text))->show();
    return 0;
}
