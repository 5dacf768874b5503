/*
 * A window with the command memo above a read-only answer memo, under a station and time panel.
 * Run hands the memo's lines to TAtConsoleLogic with ShowAnswers as the per-answer hook, so the
 * answers redraw after each reply. The run time is shown only when the batch was not refused.
 */
#include "atcommand/AtForm.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

TAtForm::TAtForm(const TDeviceWindowContext& context, ILocalClock& clock, const TSelectedState& state, QWidget* parent)
    : TDeviceWindow(context, parent),
      logic_(context.link, context.messages, clock, state),
      runTime_(new QLabel),
      commands_(new QPlainTextEdit),
      results_(new QPlainTextEdit) {
    setWindowTitle(QStringLiteral("AT-команды"));

    commands_->setObjectName(QStringLiteral("memoCommand"));
    commands_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    results_->setObjectName(QStringLiteral("memoResult"));
    results_->setReadOnly(true);
    results_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The read-only memo takes the button colour as its base, which sets it apart from the
    // editable one.
    results_->setBackgroundRole(QPalette::Button);
    QPalette palette = results_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    results_->setPalette(palette);
    auto* memos = new QSplitter(Qt::Vertical);
    memos->addWidget(commands_);
    memos->addWidget(results_);
    // Neither memo can be dragged shut.
    memos->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewStationTimePanel(state.Station.Name, runTime_));
    layout->addWidget(memos, 1);
    setMinimumSize(320, 240);
}

QString TAtForm::RunTimeText() const { return runTime_->text(); }

void TAtForm::Run() {
    // Split at line feeds only; any other control character left in a line makes the logic refuse
    // the whole batch.
    if (logic_.Run(commands_->toPlainText().split(QLatin1Char('\n')), [this] { ShowAnswers(); }))
        runTime_->setText(logic_.RunTime());
}

void TAtForm::ShowAnswers() {
    QStringList lines;
    for (const QString& line : logic_.Answers().Lines())
        lines << line;
    results_->setPlainText(lines.join(QLatin1Char('\n')));
    // The whole memo is rebuilt from the kept lines each time; moving to the end keeps the newest
    // answer in view.
    results_->moveCursor(QTextCursor::End);
}

void ShowAtForm(QMdiArea& frame, const TDeviceWindowContext& context, ILocalClock& clock) {
    // The logic keeps its own copy of the selected state, so the window stays on the station
    // chosen when it opened.
    QMdiSubWindow* child = AddDeviceWindow(frame, new TAtForm(context, clock, *context.link.GetSelectedState()));
    child->showMaximized();
}
