/*
 * A modal dialog around one checkable list, whose rows come from the item texts and all start
 * unticked. Ticked and SetTicked turn the list into a vector of flags by row index and back. The
 * register editor maps a number-list text to and from kRegisterCount flags. The event editor ticks
 * rows by alarm code and keeps the ticks it already has. GetText of both editors always reports
 * success.
 */
#include "params/CheckListForms.h"

#include "params/DialogButtons.h"
#include "params/EditorTexts.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

TCheckListForm::TCheckListForm(const QString& caption, const QString& listName, const QStringList& items,
                               const QString& okText, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
    setWindowTitle(caption);
    list_->setObjectName(listName);
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(NewOkCancel(this, okText));
}

bool TCheckListForm::Execute() { return ExecuteDialog(*this); }

std::vector<bool> TCheckListForm::Ticked() const {
    std::vector<bool> ticked;
    for (int i = 0; i < list_->count(); ++i)
        ticked.push_back(list_->item(i)->checkState() == Qt::Checked);
    return ticked;
}

void TCheckListForm::SetTicked(const std::vector<bool>& ticked) {
    // Extra flags are ignored, and rows past the end of the vector keep their state.
    for (int i = 0; i < list_->count() && i < static_cast<int>(ticked.size()); ++i)
        list_->item(i)->setCheckState(ticked[size_t(i)] ? Qt::Checked : Qt::Unchecked);
}

TRegModesEditor::TRegModesEditor(QWidget* parent)
    : TCheckListForm(QStringLiteral("Регистраторы с принудительным сохранением"), QStringLiteral("RegList"),
                     RegisterItems(), QStringLiteral("OK"), parent) {
    List()->setFrameShape(QFrame::NoFrame);
    setMinimumSize(380, 240);
    KeepTitleWhole(*this);
}

void TRegModesEditor::SetText(const QString& text) {
    const auto ticked = TickedRegisters(text);
    SetTicked(std::vector<bool>(ticked.begin(), ticked.end()));
}

bool TRegModesEditor::GetText(QString& text) {
    const std::vector<bool> ticked = Ticked();
    std::array<bool, kRegisterCount> registers{};
    // Only as many flags as both the list and the array hold are copied; any registers past the
    // list's rows stay unticked.
    std::copy_n(ticked.begin(), std::min(ticked.size(), registers.size()), registers.begin());
    text = RegistersText(registers);
    return true;
}

TECodesForm::TECodesForm(QWidget* parent)
    : TCheckListForm(QStringLiteral("Настройка событий"), QStringLiteral("Events"), AlarmItems(), QStringLiteral("ОК"),
                     parent) {
    setMinimumSize(300, 300);
    // As tall as designed, and wide enough for the longest event text.
    resize(std::max(356, List()->sizeHintForColumn(0) + 60), 536);
}

void TECodesForm::SetText(const QString& text) {
    // It starts from the current ticks, so SetText only adds ticks; a code missing from the text
    // does not untick its row.
    std::vector<bool> ticked = Ticked();
    TickAlarmCodes(text, ticked);
    SetTicked(ticked);
}

bool TECodesForm::GetText(QString& text) {
    text = AlarmCodesText(Ticked());
    return true;
}
