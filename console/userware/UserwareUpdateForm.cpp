/*
 * A device window for choosing a userware package and writing it to the controller. Choosing a JAD
 * drops the previous package and starts a TPackageCheck on a worker thread. That check's Progress
 * and Finished signals drive the bar and the new-version labels. logic_ takes a finished,
 * uncancelled choice and later uploads it, reporting each block through ShowProgress. The chooser
 * is disabled while a check or an upload runs, and WriteToDevice will not start while a check
 * runs.
 */
#include "userware/UserwareUpdateForm.h"

#include "export/FileDialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each value label gets an object name so it can be found by name, and a minimum width so the grid
// keeps its columns as the texts change.
QLabel* NewValueLabel(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(140);
    return label;
}

// Qt's own dialog matches the filter in any case ("kw.JAD" too); a desktop
// dialog might not.
QString AskJadFile(QWidget* parent) {
    return AskOpenFileName(parent, QStringLiteral("Выбор файла JAD"), QString(),
                           QStringLiteral("Java Application Descriptor (KW.jad)"));
}

}  // namespace

TUserwareUpdateForm::TUserwareUpdateForm(const TDeviceWindowContext& context, TProtocolSettings& settings,
                                         const TSelectedState& state, const TControllerUserware& controller,
                                         double minBlockWaitMs, QWidget* parent)
    : TDeviceWindow(context, parent),
      logic_(context.link, context.messages, settings, state, controller, minBlockWaitMs),
      jadFileName_(new QLineEdit),
      chooseButton_(new QToolButton),
      currentVersion_(NewValueLabel("lCurrentVersion")),
      currentDate_(NewValueLabel("lCurrentDate")),
      newVersion_(NewValueLabel("lNewVersion")),
      newDate_(NewValueLabel("lNewDate")),
      fileName_(NewValueLabel("lFilename")),
      progress_(new QProgressBar),
      cancelCheck_(new QPushButton(QStringLiteral("Отмена"))) {
    setWindowTitle(QStringLiteral("Удалённое обновление встроенного ПО (Userware)"));
    jadFileName_->setObjectName(QStringLiteral("eJadFilename"));
    jadFileName_->setReadOnly(true);
    jadFileName_->setMinimumWidth(360);
    chooseButton_->setText(QStringLiteral("…"));
    chooseButton_->setToolTip(QStringLiteral("Выбор файла JAD"));
    auto* chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("Файл JAD:")));
    chooser->addWidget(jadFileName_, 1);
    chooser->addWidget(chooseButton_);

    auto* status = new QGroupBox(QStringLiteral("Статус обновления"));
    auto* grid = new QGridLayout(status);
    grid->addWidget(new QLabel(QStringLiteral("Текущая версия:")), 0, 0);
    grid->addWidget(currentVersion_, 0, 1);
    grid->addWidget(currentDate_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Новая версия:")), 1, 0);
    grid->addWidget(newVersion_, 1, 1);
    grid->addWidget(newDate_, 1, 2);
    grid->addWidget(fileName_, 2, 0, 1, 3);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    // This busy range does not last: ShowProgress at the end of the constructor sets 0..1.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setValue(0);
    // "Отмена" shows only while a package is checked, and takes its room
    // from the bar then.
    cancelCheck_->setObjectName(QStringLiteral("bCancelCheck"));
    cancelCheck_->setToolTip(QStringLiteral("Прервать проверку пакета"));
    cancelCheck_->hide();
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(cancelCheck_);
    grid->addLayout(progressRow, 3, 0, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewStationPanel(state.Station.Name));
    layout->addLayout(chooser);
    layout->addWidget(status);

    // ChooseJad asks for a path through chooseJad_ and never calls the dialog directly.
    chooseJad_ = [this] { return AskJadFile(this); };
    connect(chooseButton_, &QToolButton::clicked, this, &TUserwareUpdateForm::ChooseJad);
    // Cancel goes straight to the check; Finished then arrives marked cancelled, and CheckFinished
    // restores the window.
    connect(cancelCheck_, &QPushButton::clicked, &check_, &TPackageCheck::Cancel);
    connect(&check_, &TPackageCheck::Progress, this, &TUserwareUpdateForm::ShowCheckProgress);
    connect(&check_, &TPackageCheck::Finished, this, &TUserwareUpdateForm::CheckFinished);
    currentVersion_->setText(logic_.CurrentVersion());
    currentDate_->setText(logic_.CurrentDate());
    ShowPackage();
    ShowProgress(QString(), 0, 0);
}

QString TUserwareUpdateForm::ProgressText() const { return fileName_->text(); }
QString TUserwareUpdateForm::NewVersionText() const { return newVersion_->text(); }

void TUserwareUpdateForm::ChooseJad() {
    if (check_.Running())
        return;
    // An empty path means the dialog was dismissed, so the current choice and its labels stay.
    const QString path = chooseJad_();
    if (path.isEmpty())
        return;
    // The previous package is dropped before the check, so a refused or cancelled check leaves
    // none chosen; the path is kept in checkedPath_ because Finished does not carry it.
    logic_.Drop();
    jadFileName_->clear();
    ShowPackage();
    checkedPath_ = path;
    EnableChooser(false);
    cancelCheck_->show();
    // Shows "0 %" at once, before the worker's first report; Start cannot refuse here, since
    // Running was tested above.
    ShowCheckProgress(0, 0);
    check_.Start(path);
}

void TUserwareUpdateForm::ShowCheckProgress(qint64 done, qint64 total) {
    ShowProgress(QString(), done, total);
    // ShowProgress just cleared this label, and this text replaces it in whole percents: 512 of
    // 2048 bytes shows 25 %, and a total of 0 shows 0 % instead of dividing by zero.
    fileName_->setText(QStringLiteral("Проверка пакета: %1 %").arg(total > 0 ? done * 100 / total : 0));
}

void TUserwareUpdateForm::CheckFinished(const TPackageChoice& choice, bool cancelled) {
    cancelCheck_->hide();
    ShowProgress(QString(), 0, 0);
    EnableChooser(true);
    // A check the operator stopped needs no message: the choice is simply undone.
    const bool chosen = !cancelled && logic_.Take(choice);
    // Take's answer decides whether the path is shown; after a refused choice the field stays
    // empty, and ShowPackage shows whatever logic_ now holds.
    jadFileName_->setText(chosen ? checkedPath_ : QString());
    ShowPackage();
}

void TUserwareUpdateForm::ShowPackage() {
    newVersion_->setText(logic_.NewVersion());
    newDate_->setText(logic_.NewDate());
}

void TUserwareUpdateForm::WriteToDevice() {
    if (logic_.Uploading() || check_.Running())
        return;
    // The bar is reset and the chooser enabled again only once Upload has returned.
    EnableChooser(false);
    logic_.Upload([this](const QString& name, qint64 position, qint64 total) { ShowProgress(name, position, total); });
    ShowProgress(QString(), 0, 0);
    EnableChooser(true);
}

// Repaints only: serving events here would let auto-poll, a second
// "Запись" or a close run between two blocks.
void TUserwareUpdateForm::ShowProgress(const QString& name, qint64 position, qint64 total) {
    // "KW.JAD", 300 and 1200 give "KW.JAD — 300 / 1200"; an empty name clears the label, and a
    // total of 0 leaves an empty bar.
    fileName_->setText(name.isEmpty() ? QString() : QStringLiteral("%1 — %2 / %3").arg(name).arg(position).arg(total));
    progress_->setRange(0, int(std::max<qint64>(total, 1)));  // a range of 0..0 would show a busy bar
    progress_->setValue(int(position));
    fileName_->repaint();
    progress_->repaint();
}

void TUserwareUpdateForm::EnableChooser(bool enabled) {
    jadFileName_->setEnabled(enabled);
    chooseButton_->setEnabled(enabled);
}

void TUserwareUpdateForm::closeEvent(QCloseEvent* event) {
    if (logic_.Uploading()) {
        event->ignore();
        return;
    }
    // The check is cancelled only when the base class accepted the close, so a refused close
    // leaves a running check going.
    TDeviceWindow::closeEvent(event);
    // A check still running stops; the window waits for it only as long as
    // one buffer takes, when it is destroyed.
    if (event->isAccepted())
        check_.Cancel();
}

int ShowUserwareUpdateForm(QMdiArea& frame, const TDeviceWindowContext& context, TProtocolSettings& settings) {
    // Dereferenced without a test, so a station must already be selected.
    const TSelectedState& state = *context.link.GetSelectedState();
    const auto controller = ReadUserwareInfo(context.link, state);
    // When the controller's version cannot be read, an error is shown, no window opens and 1 is
    // returned; 0 means the window was shown.
    if (!controller) {
        context.messages.ShowError(QStringLiteral("Не удалось получить текущую версию ВПО устройства."));
        return 1;
    }
    ShowFixedDeviceWindow(frame, new TUserwareUpdateForm(context, settings, state, *controller));
    return 0;
}
