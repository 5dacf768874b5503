/*
 * Builds the two lighting dialogs on top of their widget-free logic: each dialog holds a
 * TBrightnessLogic or a THolidayList as its only state. Widget signals are passed to that state,
 * and then every widget is redrawn from it through ShowLevels or ShowList. The editor interface is
 * used as SetText, then Execute, then GetText. A text refused by SetText shows its message, and
 * for brightness it also keeps Execute from opening the dialog. GetText always succeeds and
 * returns whatever the logic currently holds.
 */
#include "params/LightingForms.h"

#include "params/DialogButtons.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

// ---- brightness -------------------------------------------------------------

TBrigtnessLevel::TBrigtnessLevel(IMessageBoxes& messages, QWidget* parent) : QDialog(parent), messages_(messages) {
    setWindowTitle(QStringLiteral("Уровень освещения по дням"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Тип дня"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Яркость освещения , %"), this), 0, 1, 1, 3, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Параметр"), this), 0, 4);
    const QString dayTypes[] = {QStringLiteral("Праздник"), QStringLiteral("Воскресенье"), QStringLiteral("Суббота"),
                                QStringLiteral("Будни")};
    for (int i = 0; i < TBrightnessLogic::kLevels; ++i) {
        // Each level uses two grid rows below the header, the bar row and then its 0/50/100 scale
        // row; for example, level 2 takes rows 5 and 6.
        const int row = 1 + 2 * i;
        auto* bar = new QSlider(Qt::Horizontal, this);
        bar->setObjectName(QStringLiteral("TrackBar%1").arg(i + 1));
        bar->setRange(0, TBrightnessLogic::kMaxPosition);
        bar->setTickPosition(QSlider::TicksBelow);
        bar->setTickInterval(1);
        // A page step of 1 makes a click on the track move the bar by one notch, which equals 25
        // in the field.
        bar->setPageStep(1);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setMaximumWidth(60);
        TrackBars[size_t(i)] = bar;
        Edits[size_t(i)] = edit;
        grid->addWidget(new QLabel(dayTypes[i], this), row, 0);
        grid->addWidget(bar, row, 1, 1, 3);
        grid->addWidget(edit, row, 4);
        grid->addWidget(new QLabel(QStringLiteral("0"), this), row + 1, 1, Qt::AlignLeft);
        grid->addWidget(new QLabel(QStringLiteral("50"), this), row + 1, 2, Qt::AlignHCenter);
        grid->addWidget(new QLabel(QStringLiteral("100"), this), row + 1, 3, Qt::AlignRight);
        connect(bar, &QSlider::valueChanged, this, [this, i](int position) {
            // Skips a position the logic already holds; a real move sets the field to position
            // times 25 through MoveBar and then redraws.
            if (position != logic_.Level(i).Position) {
                logic_.MoveBar(i, position);
                ShowLevels();
            }
        });
        // textEdited fires only for user typing, not for the setText calls in ShowLevels, so a
        // typed text reaches the logic without a redraw looping back.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) { logic_.TypeText(i, text); });
    }
    auto* recommended = new QPushButton(QStringLiteral("Рекомендуемые"), this);
    recommended->setObjectName(QStringLiteral("Button3"));
    // Not auto-default, so pressing Enter while this button has focus does not press it in place
    // of the dialog's default button.
    recommended->setAutoDefault(false);
    connect(recommended, &QPushButton::clicked, this, &TBrigtnessLevel::Recommended);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(recommended);
    bottom->addStretch(1);
    bottom->addWidget(NewOkCancel(this, QStringLiteral("ОК")));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    setMinimumWidth(460);
    ShowLevels();
}

void TBrigtnessLevel::ShowLevels() {
    for (int i = 0; i < TBrightnessLogic::kLevels; ++i) {
        const auto& level = logic_.Level(i);
        // Blocks the bar's signals so that setValue does not re-enter the valueChanged handler.
        QSignalBlocker quiet(TrackBars[size_t(i)]);
        TrackBars[size_t(i)]->setValue(level.Position);
        // Writes the field only when its text differs, so a field that is being typed in keeps its
        // cursor.
        if (Edits[size_t(i)]->text() != level.Text)
            Edits[size_t(i)]->setText(level.Text);
    }
}

void TBrigtnessLevel::SetText(const QString& text) {
    QString error;
    // Remembered so that Execute returns false without opening the dialog after a refused text.
    refused_ = !logic_.SetText(text, &error);
    if (refused_)
        messages_.ShowError(error);
    ShowLevels();
}

bool TBrigtnessLevel::GetText(QString& text) {
    text = logic_.GetText();
    return true;
}

bool TBrigtnessLevel::Execute() { return !refused_ && ExecuteDialog(*this); }

void TBrigtnessLevel::Recommended() {
    logic_.Recommended();
    ShowLevels();
}

// ---- holidays -------------------------------------------------------------------

THolidays::THolidays(IMessageBoxes& messages, QWidget* parent)
    : QDialog(parent),
      StringGrid1(new QTableWidget(0, 3, this)),
      Edit1(new QLineEdit(QStringLiteral("1"), this)),
      Edit2(new QLineEdit(QStringLiteral("1"), this)),
      ComboBox1(new QComboBox(this)),
      DateTimePicker1(new QDateEdit(QDate::currentDate(), this)),
      Label5(new QLabel(this)),
      messages_(messages) {
    setWindowTitle(QStringLiteral("Праздники и особые дни"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("День"), QStringLiteral("Месяц"), QStringLiteral("Тип")});
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A click both records the selection in the list and loads that row into the fields.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { SelectRow(row); });
    ComboBox1->addItems(HolidayTypeNames());
    // activated fires only on a user's choice, so the setCurrentIndex calls in SetText and
    // SelectRow never retype a row.
    connect(ComboBox1, &QComboBox::activated, this, &THolidays::TypeChanged);
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Connected after the constructor has set the start date, so that date does not overwrite the
    // default day and month fields.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &THolidays::DatePicked);

    auto* add = new QPushButton(QStringLiteral("Добавить"), this);
    add->setObjectName(QStringLiteral("Button1"));
    auto* remove = new QPushButton(QStringLiteral("Удалить"), this);
    remove->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* button : {add, remove})
        button->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &THolidays::AddClicked);
    connect(remove, &QPushButton::clicked, this, &THolidays::DeleteClicked);

    auto* notice = new QPlainTextEdit(this);
    notice->setReadOnly(true);
    notice->setPlainText(
        QStringLiteral("                 ВНИМАНИЕ ! \n      Укажите праздничные дни \n"
                       " и дни, которые будут выходными \n или буднями в связи с переносом."));
    notice->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    notice->setMaximumHeight(90);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("День"), this), 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Месяц"), this), 1, 0);
    fields->addWidget(Edit2, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Тип"), this), 2, 0);
    fields->addWidget(ComboBox1, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Выбрать в календаре"), this), 3, 0, 1, 2);
    fields->addWidget(DateTimePicker1, 4, 0, 1, 2);
    fields->addWidget(add, 5, 0);
    fields->addWidget(remove, 5, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(notice);
    side->addLayout(fields);
    side->addWidget(Label5);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(StringGrid1, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(NewOkCancel(this, QStringLiteral("ОК"), QStringLiteral("Отменить")));
    setMinimumSize(520, 380);
    ShowList();
}

void THolidays::ShowList() {
    StringGrid1->setRowCount(list_.Count());
    for (int row = 0; row < list_.Count(); ++row) {
        const THolidayEntry& entry = list_.Row(row);
        const QString cells[] = {entry.Day, entry.Month, entry.Type};
        for (int column = 0; column < 3; ++column)
            StringGrid1->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // The selection may point past the last row, for example after an empty text or after deleting
    // the last row, so it is highlighted only when it is in range.
    if (list_.Selected() < list_.Count())
        StringGrid1->selectRow(list_.Selected());
    Label5->setText(QStringLiteral("Всего дней : %1").arg(list_.Count()));
}

void THolidays::SetText(const QString& text) {
    list_.SetText(text);
    const bool typed = list_.Count() > 0 && !list_.Row(0).Type.isEmpty();
    // toInt gives 0 for an unreadable type, and an out-of-range value also falls back to the first
    // item; for example, "7" selects item 0.
    const int type = typed ? list_.Row(0).Type.toInt() : 0;
    ComboBox1->setCurrentIndex(type >= 0 && type < ComboBox1->count() ? type : 0);
    ShowList();
}

bool THolidays::GetText(QString& text) {
    text = list_.GetText();
    return true;
}

bool THolidays::Execute() { return ExecuteDialog(*this); }

void THolidays::AddClicked() {
    QString error;
    // The combo index serves as the type number, in the order of HolidayTypeNames.
    if (!list_.Add(Edit1->text(), Edit2->text(), ComboBox1->currentIndex(), &error))
        messages_.ShowError(error);
    ShowList();
}

void THolidays::DeleteClicked() {
    list_.DeleteSelected();
    ShowList();
}

void THolidays::SelectRow(int row) {
    QString error;
    const auto entry = list_.Select(row, &error);
    // The message is checked before the entry, because Select returns nothing both for a dateless
    // row and for an unreadable type, and only the second case sets a message.
    if (!error.isEmpty()) {
        messages_.ShowError(error);
        return;
    }
    if (!entry)
        return;
    Edit1->setText(entry->Day);
    Edit2->setText(entry->Month);
    // An empty type, which Select lets through, reads as 0 and picks the first item.
    const int type = entry->Type.toInt();
    if (type >= 0 && type < ComboBox1->count())
        ComboBox1->setCurrentIndex(type);
}

void THolidays::DatePicked() {
    const QDate date = DateTimePicker1->date();
    // Fills the fields with unpadded numbers; the year of the picked date is dropped.
    Edit1->setText(QString::number(date.day()));
    Edit2->setText(QString::number(date.month()));
}

void THolidays::TypeChanged(int type) {
    // Retypes the selected row only while the fields still hold that row's date; after the fields
    // have been edited to another date, only Add changes the list.
    list_.ChangeType(Edit1->text(), Edit2->text(), type);
    ShowList();
}
