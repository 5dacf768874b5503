/*
 * Builds the MDI window that edits a station's yearly schedule: a day grid for the shown month
 * with its tool buttons, a year chart with totals, a colour legend, the selected point's state, a
 * corrections grid, a generator panel and economy-mode sliders. Every edit goes to the
 * TAsunoScheduleModel returned by Model(), mostly through Change or Edit, which run the operation
 * and then redraw both grids from the model. Edit also shows the operation's notice through
 * logic_, which handles device reads and writes. The grids only show the model: each refresh
 * rewrites every cell with item signals blocked, so a typed text the model rejects disappears.
 * Widgets are built before the menus and the first refresh, which use the member pointers the
 * build methods fill.
 */
#include "lighting/AsunoSheduleForm.h"

#include "Places.h"
#include "devices/ScrolledContent.h"
#include "lighting/SpinEdit.h"
#include "lighting/YearChartImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Minimum width of each day column; the day grid's minimum width is GridColumns of them plus 4.
constexpr int kDayColumnWidth = 30;
// Row height of both grids; their headers get two pixels more.
constexpr int kGridRowHeight = 17;
// Fixed height of the coloured legend labels, the event captions and the event times alike.
constexpr int kLegendHeight = 17;
constexpr int kCorrectionColumns = 3;
// Index of the minutes column in the corrections grid, the only column that can become editable.
constexpr int kMinutesColumn = 2;
// How many place names the generator's city list shows before it scrolls.
constexpr int kPlacesShown = 68;

QColor ToColor(const TRgb& rgb) { return QColor(rgb.Red, rgb.Green, rgb.Blue); }

// autoFillBackground is needed, else a label leaves its Window colour unpainted and the colour
// never shows.
void Paint(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

QLabel* Label(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* ColouredLabel(const char* name, const QString& text, const TRgb& colour, QWidget* parent) {
    QLabel* label = Label(name, text, parent);
    Paint(label, ToColor(colour));
    label->setFixedHeight(kLegendHeight);
    return label;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Every cell gets an item here, because the refresh methods call item() and set its text without
// checking for null. Editing starts on a double click, the edit key or any typed key. The custom
// context-menu policy lets the form's own handlers pop up the menus.
QTableWidget* Grid(const char* name, int rows, int columns, QWidget* parent) {
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->verticalHeader()->hide();
    grid->setShowGrid(true);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    grid->horizontalHeader()->setFixedHeight(kGridRowHeight + 2);
    grid->setTextElideMode(Qt::ElideNone);
    grid->setStyleSheet(QStringLiteral("QTableWidget::item { padding: 0px; }"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, c, item);
        }
    }
    return grid;
}

// One entry per economy event, indexed by event number as trackBars_ and eventTimes_ are: the
// slider's and time label's object names, the caption text and its label's name, and the colour of
// both caption and time.
struct TEventControl {
    const char* trackBar;
    const char* timeLabel;
    const char* caption;
    const char* captionName;
    TRgb colour;
};

// Events alternate off and on for the three pairs; the last two are the dimmer's start and end.
const TEventControl kEventControls[EconomyEventCount] = {
    {"TrackBar1", "Label6", "Откл.", "Label9", SwitchOffColour},
    {"TrackBar2", "Label21", "Вкл.  ", "Label20", SwitchOnColour},
    {"TrackBar3", "Label23", "Откл.", "Label22", SwitchOffColour},
    {"TrackBar4", "Label24", "Вкл.  ", "Label25", SwitchOnColour},
    {"TrackBar5", "Label27", "Откл.", "Label26", SwitchOffColour},
    {"TrackBar6", "Label28", "Вкл.  ", "Label29", SwitchOnColour},
    {"TrackBar7", "Label57", "Начало", "Label63", DimmerStartColour},
    {"TrackBar8", "Label62", " Конец ", "Label58", DimmerEndColour},
};

// value goes to the model: contactor bits for the "Включены" items, a dimmer level for the dimmer
// items.
struct TMenuCommand {
    const char* name;
    const char* text;
    uint8_t value;
};

// "Включены": the contactors each item switches on.
const TMenuCommand kContactorCommands[] = {
    {"N11", "(КМ1)_(       )_(       )", 0x80}, {"N21", "(       )_(КМ2)_(       )", 0x40},
    {"N12", "(       )_(       )_(КМ3)", 0x20}, {"N31", "(КМ1)_(КМ2)_(       )", 0xC0},
    {"N32", "(       )_(КМ2)_(КМ3)", 0x60},     {"N33", "(КМ1)_(       )_(КМ3)", 0xA0},
    {"N34", "(КМ1)_(КМ2)_(КМ3)", 0xE0},         {"N3", "(       )_(       )_(       )", 0x00},
};

// The level each item passes to SetDimmerMode, 0 to 3.
const TMenuCommand kDimmerCommands[] = {
    {"N13", "Уровень 0", 0}, {"N14", "Уровень 1", 1}, {"N22", "Уровень 2", 2}, {"N35", "Уровень 3", 3}};

// The text is read as UTF-8 and the object name as Latin-1.
QAction* AddAction(QMenu* menu, const char* name, const char* text) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Blanks the label never breaks a line at: a line breaking inside
// "4380ч. 40м." left "40м." alone.
QString Unbroken(const QString& text) {
    // A copy, as replace() changes the string it is called on.
    QString shown = text;
    return shown.replace(QLatin1Char(' '), QChar::Nbsp);
}

// The work time by load as the label shows it: wrapped only between the
// loads' brackets.
QString WrappedBetweenLoads(const QString& text) {
    return Unbroken(text).replace(QStringLiteral(")("), QStringLiteral(")\u200B("));
}

// The total and its full-load equivalent on one line, " | " between them,
// where the label has room; else each on a line of its own, without the bar,
// which would stand alone at a line's end.
QString TotalLines(const QLabel& label, const QString& text) {
    QString line = Unbroken(text);
    // Measured in the label's own font against its contents width, which its fixed width sets.
    if (label.fontMetrics().horizontalAdvance(line) <= label.contentsRect().width())
        return line;
    // The separator is looked up in its non-breaking form, as line already holds it: "A | B"
    // becomes "A" and "B" on two lines.
    return line.replace(Unbroken(QStringLiteral(" | ")), QStringLiteral("\n"));
}

}  // namespace

// A null year source falls back to the current calendar year.
TAsunoSheduleForm::TAsunoSheduleForm(const TDeviceWindowContext& context, const TSelectedState& station,
                                     TAsunoScheduleModel::YearSource year, QWidget* parent)
    : TDeviceWindow(context, parent),
      logic_(
          context.link, context.messages, station,
          year ? std::move(year) : [] { return QDate::currentDate().year(); }) {
    setObjectName(QStringLiteral("AsunoSheduleForm"));
    setWindowTitle(QStringLiteral("Расписание АСУ НО"));

    // Content comes first: the menus and refreshes below use the widgets it creates.
    content_ = BuildContent();
    PutInScrollArea(this, content_);

    BuildPointMenu();
    BuildCorrectionsMenu();
    // The time labels are created empty and are filled from the model's events here; the slider
    // positions are not touched.
    for (int event = 0; event < EconomyEventCount; ++event)
        ShowEventTime(event);
    RefreshDayGrid();
    RefreshCorrectionsGrid();
}

QWidget* TAsunoSheduleForm::BuildContent() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("Content"));
    // Reparented to content so it is deleted along with it.
    QLabel* station = NewStationPanel(Model().StationState().Station.Name);
    station->setObjectName(QStringLiteral("panStationName"));
    station->setParent(content);
    station->setAlignment(Qt::AlignCenter);

    // Right column: generator above economy, with economy taking the spare height. Lower row:
    // chart, then legend and corrections (stretching), then the right column.
    auto* right = new QVBoxLayout;
    right->addWidget(BuildGeneration(content));
    right->addWidget(BuildEconomy(content), 1);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(4);
    lower->addWidget(BuildChart(content));
    lower->addWidget(BuildLegendAndCorrections(content), 1);
    lower->addLayout(right);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(station);
    layout->addWidget(BuildDayGridArea(content));
    layout->addLayout(lower, 1);
    // The content never shrinks below what its layouts ask for.
    content->setMinimumSize(content->minimumSizeHint());
    return content;
}

QWidget* TAsunoSheduleForm::BuildDayGridArea(QWidget* parent) {
    auto* area = new QWidget(parent);
    auto* tools = new QHBoxLayout;
    QPushButton* copy = Button("SpeedButton1", "Копировать вправо", area);
    // Each tool button runs a model operation through Change, so both grids redraw afterwards.
    connect(copy, &QPushButton::clicked, this, [this] { Change([](TAsunoScheduleModel& m) { m.CopyRight(); }); });
    QPushButton* clear = Button("SpeedButton4", "Очистить", area);
    connect(clear, &QPushButton::clicked, this,
            [this] { Change([](TAsunoScheduleModel& m) { m.ClearShownMonth(); }); });
    QPushButton* sort = Button("SpeedButton8", "Сортировать", area);
    connect(sort, &QPushButton::clicked, this, [this] { Change([](TAsunoScheduleModel& m) { m.SortSelectedDay(); }); });
    comboBox1_ = new QComboBox(area);
    comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    for (int month = 0; month < TAsunoDayList::Months; ++month)
        comboBox1_->addItem(MonthName(month));
    comboBox1_->setMaxVisibleItems(TAsunoDayList::Months);
    // Connected after the months are added, so filling the list calls no ShowMonth; index i is
    // month i.
    connect(comboBox1_, &QComboBox::currentIndexChanged, this,
            [this](int month) { Change([month](TAsunoScheduleModel& m) { m.ShowMonth(month); }); });
    QPushButton* writeDays = Button("SpeedButton6", "Записать дни", area);
    // Day count for the write-days button, 1 to DaysPerMonth.
    edit6_ = new TSpinEdit(QStringLiteral("Edit6"), QStringLiteral("1"), 1, TAsunoDayList::DaysPerMonth, area);
    connect(writeDays, &QPushButton::clicked, this, [this] {
        QString count = edit6_->text();
        logic_.WriteDays(count);
        edit6_->setText(count);
    });
    for (QWidget* widget : std::initializer_list<QWidget*>{copy, clear, sort, comboBox1_, writeDays, edit6_})
        tools->addWidget(widget);
    tools->addStretch();

    // GridRows by GridColumns cells, all with items.
    dayGrid_ = Grid("dxTreeList1", TAsunoScheduleModel::GridRows, TAsunoScheduleModel::GridColumns, area);
    for (int c = 0; c < TAsunoScheduleModel::GridColumns; ++c) {
        dayGrid_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::number(c + 1)));
        dayGrid_->setColumnWidth(c, kDayColumnWidth);
    }
    QFont small = dayGrid_->font();
    small.setPointSize(7);
    dayGrid_->setFont(small);
    dayGrid_->horizontalHeader()->setMinimumSectionSize(kDayColumnWidth);
    // Columns stretch to fill the width but never go below 30 pixels. With scroll bars off, the
    // fixed height is rows*17 plus the 17-pixel header plus 6, so every row shows.
    dayGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dayGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dayGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dayGrid_->setFixedHeight(TAsunoScheduleModel::GridRows * kGridRowHeight + kGridRowHeight + 6);
    dayGrid_->setMinimumWidth(TAsunoScheduleModel::GridColumns * kDayColumnWidth + 4);
    // RefreshDayGrid blocks the grid's signals, so only edits made outside it reach
    // DayGridCellChanged.
    connect(dayGrid_, &QTableWidget::itemChanged, this, &TAsunoSheduleForm::DayGridCellChanged);
    // A mouse press goes to PressCell, and moves of the current cell, keyboard ones included, go
    // to SelectCell. Both then redraw the selected point's labels.
    connect(dayGrid_, &QTableWidget::cellPressed, this, [this](int row, int column) {
        Model().PressCell(row, column);
        RefreshSelectedPoint();
    });
    connect(dayGrid_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        Model().SelectCell(row, column);
        RefreshSelectedPoint();
    });
    // A right click on a cell first makes it current, then pressed, so the menu's actions work on
    // that cell; a click outside the cells shows no menu.
    connect(dayGrid_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex cell = dayGrid_->indexAt(at);
        if (!cell.isValid())
            return;
        dayGrid_->setCurrentCell(cell.row(), cell.column());
        Model().PressCell(cell.row(), cell.column());
        pointMenu_->popup(dayGrid_->viewport()->mapToGlobal(at));
    });

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(tools);
    layout->addWidget(dayGrid_);
    return area;
}

QWidget* TAsunoSheduleForm::BuildChart(QWidget* parent) {
    auto* area = new QWidget(parent);
    // Placeholder texts until the chart button is first pressed.
    label1_ = Label("Label1", QStringLiteral("Время работы : "), area);
    label43_ = Label("Label43", QStringLiteral("Всего  :    "), area);
    // The totals wrap under the chart rather than widen its column.
    for (QLabel* totals : {label1_, label43_}) {
        totals->setWordWrap(true);
        totals->setFixedWidth(kChartWidth + 4);
    }
    QPushButton* chartButton = Button("SpeedButton7", "Состояние АСУНО за год", area);
    connect(chartButton, &QPushButton::clicked, this, &TAsunoSheduleForm::SpeedButton7Click);
    auto* chart = new QScrollArea(area);
    chart->setObjectName(QStringLiteral("ScrollBox1"));
    // A label holds the chart pixmap, white and empty until SpeedButton7Click draws it.
    image1_ = Label("Image1", QString(), chart);
    image1_->setFixedSize(kChartWidth, kChartHeight);
    Paint(image1_, Qt::white);
    chart->setWidget(image1_);
    // Four pixels over the chart size leave room for the frame.
    chart->setFixedSize(kChartWidth + 4, kChartHeight + 4);

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(chart);
    layout->addWidget(label1_);
    layout->addWidget(label43_);
    layout->addWidget(chartButton, 0, Qt::AlignLeft);
    layout->addStretch();
    return area;
}

QWidget* TAsunoSheduleForm::BuildLegendAndCorrections(QWidget* parent) {
    auto* area = new QWidget(parent);
    auto* legend = new QGridLayout;
    legend->setSpacing(1);
    // Legend rows are the number of contactors on, 0 to 3. Column 0 is no dimming and columns 1 to
    // 3 are dimmer levels, each coloured by ScheduleColour(on, level): row 2, column 3 takes
    // ScheduleColour(2, 3).
    const char* rowTexts[] = {"   Отключены  ", "  Включен    1 ", "   Включены 2 ", "   Включены 3 "};
    const char* rowNames[] = {"Label2", "Label3", "Label14", "Label15"};
    const char* dimmerNames[4][3] = {{"Label54", "Label55", "Label56"},
                                     {"Label45", "Label48", "Label51"},
                                     {"Label46", "Label49", "Label52"},
                                     {"Label47", "Label50", "Label53"}};
    for (int on = 0; on < 4; ++on) {
        legend->addWidget(ColouredLabel(rowNames[on], QString::fromUtf8(rowTexts[on]), ScheduleColour(on, 0), area), on,
                          0);
        for (int level = 1; level <= 3; ++level) {
            legend->addWidget(ColouredLabel(dimmerNames[on][level - 1], QStringLiteral("   Д %1 ").arg(level),
                                            ScheduleColour(on, level), area),
                              on, level);
        }
    }

    auto* selected = new QGridLayout;
    selected->setSpacing(2);
    selected->addWidget(Label("Label10", QStringLiteral("Состояние контакторов"), area), 0, 0, 1, 3);
    // Shows the selected point's time; RefreshSelectedPoint replaces the placeholder.
    label17_ = Label("Label17", QStringLiteral("с  "), area);
    selected->addWidget(label17_, 1, 0, 1, 3);
    const char* contactorNames[] = {"Label11", "Label12", "Label13"};
    const char* contactorTexts[] = {"КМ1", "КМ2", "КМ3"};
    for (int k = 0; k < 3; ++k) {
        // Start in the off colour; RefreshSelectedPoint repaints each by the selected point.
        contactorLabels_[k] =
            ColouredLabel(contactorNames[k], QString::fromUtf8(contactorTexts[k]), SwitchOffColour, area);
        contactorLabels_[k]->setAlignment(Qt::AlignCenter);
        selected->addWidget(contactorLabels_[k], 2, k);
    }
    label44_ = Label("Label44", QStringLiteral("Диммирование :"), area);
    // Background filled so Paint can colour it by the dimming state.
    label44_->setAutoFillBackground(true);
    selected->addWidget(label44_, 3, 0, 1, 3);

    correctionsGrid_ = Grid("dxTreeList2", TAsunoScheduleModel::CorrectionRows, kCorrectionColumns, area);
    const char* headers[] = {"Дата", "Время", "Поправка"};
    const int widths[] = {90, 50, 60};
    for (int c = 0; c < kCorrectionColumns; ++c) {
        correctionsGrid_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(headers[c])));
        correctionsGrid_->setColumnWidth(c, widths[c]);
    }
    correctionsGrid_->horizontalHeader()->setStretchLastSection(true);
    // At least six rows tall; the remaining rows scroll.
    correctionsGrid_->setMinimumHeight(6 * kGridRowHeight);
    // Blocked during RefreshCorrectionsGrid, like the day grid.
    connect(correctionsGrid_, &QTableWidget::itemChanged, this, &TAsunoSheduleForm::CorrectionsCellChanged);
    connect(correctionsGrid_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex cell = correctionsGrid_->indexAt(at);
        if (!cell.isValid())
            return;
        // Remembered for the corrections menu, whose actions read it when triggered.
        correctionsRow_ = cell.row();
        correctionsMenu_->popup(correctionsGrid_->viewport()->mapToGlobal(at));
    });

    auto* buttons = new QHBoxLayout;
    auto* minutes = new QHBoxLayout;
    QPushButton* write = Button("SpeedButton3", "Записать", area);
    connect(write, &QPushButton::clicked, this, [this] { logic_.WriteCorrections(); });
    QPushButton* read = Button("SpeedButton5", "Прочитать", area);
    // Only a successful read redraws the corrections grid.
    connect(read, &QPushButton::clicked, this, [this] {
        if (logic_.ReadCorrections())
            RefreshCorrectionsGrid();
    });
    // Minutes for the plus and minus correction items of the point menu, read when the item is
    // triggered.
    edit5_ = new QLineEdit(QStringLiteral("10"), area);
    edit5_->setObjectName(QStringLiteral("Edit5"));
    edit5_->setMaximumWidth(40);
    buttons->addWidget(write);
    buttons->addWidget(read);
    buttons->addStretch();
    minutes->addWidget(Label("Label19", QStringLiteral("Поправка , "), area));
    minutes->addWidget(edit5_);
    minutes->addWidget(Label("Label18", QStringLiteral("минут +/-"), area));
    minutes->addStretch();

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addLayout(legend);
    layout->addLayout(selected);
    layout->addWidget(Label("Label16", QStringLiteral("Временные поправки к расписанию"), area));
    layout->addWidget(correctionsGrid_, 1);
    layout->addLayout(buttons);
    layout->addLayout(minutes);
    return area;
}

QLineEdit* TAsunoSheduleForm::AddField(QGridLayout* grid, int row, int column, const char* edit, const char* text,
                                       const char* label, const char* caption) {
    // Field and caption are made without a parent; adding them to the layout parents them to the
    // layout's widget. The caption sits one column right of the field.
    auto* field = new QLineEdit(QString::fromUtf8(text));
    field->setObjectName(QString::fromLatin1(edit));
    field->setFixedWidth(40);
    grid->addWidget(field, row, column);
    grid->addWidget(Label(label, QString::fromUtf8(caption), nullptr), row, column + 1);
    return field;
}

QWidget* TAsunoSheduleForm::BuildGeneration(QWidget* parent) {
    auto* panel = new QGroupBox(QStringLiteral("Генерация расписания"), parent);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(4);
    grid->setContentsMargins(4, 4, 4, 4);
    comboBox2_ = new QComboBox(panel);
    comboBox2_->setObjectName(QStringLiteral("ComboBox2"));
    // Editable without insertion, so typed text never joins the list. Each item carries its time
    // zone as user data.
    comboBox2_->setEditable(true);
    comboBox2_->setInsertPolicy(QComboBox::NoInsert);
    for (const TPlaceLine& line : PlaceList())
        comboBox2_->addItem(line.Text, line.Zone);
    comboBox2_->setMaxVisibleItems(kPlacesShown);
    // Placeholder text set before the connections below, so it calls no ChoosePlace.
    comboBox2_->setEditText(QStringLiteral("Город"));
    comboBox2_->setMinimumContentsLength(16);
    // A line chosen from the list brings its time zone; a typed one has none.
    connect(comboBox2_, &QComboBox::activated, this,
            [this](int index) { ChoosePlace(comboBox2_->itemText(index), comboBox2_->itemData(index).toString()); });
    // textEdited fires only for typing, not for text set by code.
    connect(comboBox2_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { ChoosePlace(text, QString()); });
    grid->addWidget(comboBox2_, 0, 0, 1, 4);

    // Defaults shown until a place is chosen or a schedule generated.
    latitude_ = AddField(grid, 1, 0, "Edit1", "56", "Label4", "Северной широты");
    longitude_ = AddField(grid, 2, 0, "Edit2", "37", "Label5", "Восточной долготы");
    timeZone_ = AddField(grid, 3, 0, "Edit3", "3", "Label7", "Время от Гринвича+");
    twilight_ = AddField(grid, 4, 0, "Edit4", "3", "Label8", "Сумерки");
    minimumWork_ = AddField(grid, 1, 2, "Edit18", "0", "Label30", "Работа min, часов");
    precision_ = AddField(grid, 2, 2, "Edit19", "1", "Label31", "Точность, минут");
    summerTime_ = new QCheckBox(QStringLiteral("Летнее время"), panel);
    summerTime_->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(summerTime_, 3, 2, 1, 2);
    QPushButton* generate = Button("SpeedButton2", "Расписание на год", panel);
    connect(generate, &QPushButton::clicked, this, &TAsunoSheduleForm::SpeedButton2Click);
    grid->addWidget(generate, 4, 2, 1, 2);
    return panel;
}

QWidget* TAsunoSheduleForm::BuildEconomy(QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("Режим экономии"), parent);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(4);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(0);
    const char* pairNames[] = {"CheckBox7", "CheckBox8", "CheckBox9", "CheckBox2"};
    const char* pairTexts[] = {"КМ1", "КМ2", "КМ3", "Диммер"};
    // Four check boxes sit at rows 0, 3, 6 and 9. КМ1 to КМ3 start checked and the dimmer one
    // unchecked. Each pair's time scale sits two rows below its box, under the pair's second
    // slider.
    for (int pair = 0; pair < 4; ++pair) {
        auto* box = new QCheckBox(QString::fromUtf8(pairTexts[pair]), group);
        box->setObjectName(QString::fromLatin1(pairNames[pair]));
        box->setChecked(pair < 3);
        takesPart_[pair] = box;
        grid->addWidget(box, pair * 3, 0);
        auto* scale = new QLabel(QStringLiteral("18:00          00:00          06:00"), group);
        QFont small = scale->font();
        small.setPointSize(7);
        scale->setFont(small);
        grid->addWidget(scale, pair * 3 + 2, 1);
    }
    for (int event = 0; event < EconomyEventCount; ++event) {
        const TEventControl& control = kEventControls[event];
        auto* bar = new QSlider(Qt::Horizontal, group);
        bar->setObjectName(QString::fromLatin1(control.trackBar));
        // The value is set before the connection, so building calls no TrackBarChange; each tick
        // and page step is one position.
        bar->setRange(0, LastPosition);
        bar->setTickPosition(QSlider::TicksBelow);
        bar->setTickInterval(1);
        bar->setPageStep(1);
        bar->setValue(MidnightPosition);
        bar->setMinimumWidth(96);
        connect(bar, &QSlider::valueChanged, this, [this, event](int position) { TrackBarChange(event, position); });
        trackBars_[event] = bar;
        // Two events share a check box's band of three rows: events 4 and 5 go to rows 6 and 7,
        // and event 7 goes to row 10, beside the level field at column 0.
        const int row = event / 2 * 3 + event % 2;
        grid->addWidget(bar, row, 1);
        grid->addWidget(ColouredLabel(control.captionName, QString::fromUtf8(control.caption), control.colour, group),
                        row, 2);
        eventTimes_[event] = ColouredLabel(control.timeLabel, QString(), control.colour, group);
        grid->addWidget(eventTimes_[event], row, 3);
    }
    // Dimmer level 0 to 3, read by TrackBarChange only when the dimmer-start bar moves.
    edit7_ = new TSpinEdit(QStringLiteral("Edit7"), QStringLiteral("0"), 0, 3, group);
    auto* level = new QHBoxLayout;
    level->addWidget(Label("Label64", QStringLiteral("Уровень"), group));
    level->addWidget(edit7_);
    grid->addLayout(level, 10, 0);
    return group;
}

void TAsunoSheduleForm::BuildPointMenu() {
    pointMenu_ = new QMenu(this);
    pointMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* on = pointMenu_->addMenu(QStringLiteral("Включены"));
    on->menuAction()->setObjectName(QStringLiteral("N1"));
    // Multi-contactor values are ORs of the single ones, as the texts pair them: 0xC0 is 0x80 |
    // 0x40, the КМ1 and КМ2 values. "N3" sends 0, as "Отключены все" does.
    for (const TMenuCommand& command : kContactorCommands) {
        connect(AddAction(on, command.name, command.text), &QAction::triggered, this,
                [this, bits = command.value] { Change([bits](TAsunoScheduleModel& m) { m.SetContactors(bits); }); });
    }
    connect(AddAction(pointMenu_, "N2", "Отключены все"), &QAction::triggered, this,
            [this] { Change([](TAsunoScheduleModel& m) { m.SetContactors(0); }); });
    // The minutes text is taken from edit5_ when the item fires. The flag is false for plus and
    // true for minus, and the model's notice is shown.
    connect(AddAction(pointMenu_, "N4", "+ Поправка"), &QAction::triggered, this,
            [this] { Edit([text = edit5_->text()](TAsunoScheduleModel& m) { return m.SetCorrection(text, false); }); });
    connect(AddAction(pointMenu_, "N5", " -  Поправка"), &QAction::triggered, this,
            [this] { Edit([text = edit5_->text()](TAsunoScheduleModel& m) { return m.SetCorrection(text, true); }); });
    connect(AddAction(pointMenu_, "N6", "Удалить поправку"), &QAction::triggered, this,
            [this] { Change([](TAsunoScheduleModel& m) { m.DeletePointCorrections(); }); });
    connect(AddAction(pointMenu_, "N9", "Удалить запись"), &QAction::triggered, this,
            [this] { Change([](TAsunoScheduleModel& m) { m.DeletePoint(); }); });
    QMenu* dimmer = pointMenu_->addMenu(QStringLiteral("Диммирование"));
    dimmer->menuAction()->setObjectName(QStringLiteral("N10"));
    for (const TMenuCommand& command : kDimmerCommands) {
        connect(AddAction(dimmer, command.name, command.text), &QAction::triggered, this,
                [this, level = command.value] { Change([level](TAsunoScheduleModel& m) { m.SetDimmerMode(level); }); });
    }
}

void TAsunoSheduleForm::BuildCorrectionsMenu() {
    correctionsMenu_ = new QMenu(this);
    correctionsMenu_->setObjectName(QStringLiteral("PopupMenu2"));
    connect(AddAction(correctionsMenu_, "N7", "Удалить поправку"), &QAction::triggered, this,
            [this] { Change([row = correctionsRow_](TAsunoScheduleModel& m) { m.DeleteCorrection(row); }); });
    connect(AddAction(correctionsMenu_, "N8", "Обнулить поправку"), &QAction::triggered, this,
            [this] { Change([row = correctionsRow_](TAsunoScheduleModel& m) { m.ZeroCorrection(row); }); });
}

QSize TAsunoSheduleForm::sizeHint() const { return ScrolledSizeHint(this, content_); }

// Only a successful read redraws, and only the day grid.
void TAsunoSheduleForm::ReadFromDevice() {
    if (logic_.ReadSchedule())
        RefreshDayGrid();
}

void TAsunoSheduleForm::WriteToDevice() { logic_.WriteSchedule(); }

// The notice is shown before the grids redraw.
void TAsunoSheduleForm::Edit(const std::function<TNoticeResult(TAsunoScheduleModel&)>& operation) {
    logic_.Show(operation(Model()));
    RefreshDayGrid();
    RefreshCorrectionsGrid();
}

void TAsunoSheduleForm::Change(const std::function<void(TAsunoScheduleModel&)>& operation) {
    operation(Model());
    RefreshDayGrid();
    RefreshCorrectionsGrid();
}

void TAsunoSheduleForm::DayGridCellChanged(QTableWidgetItem* item) {
    // The grid shows the model again afterwards: a refused text goes away.
    Edit([row = item->row(), column = item->column(), text = item->text()](TAsunoScheduleModel& m) {
        return m.TypeTime(row, column, text);
    });
}

void TAsunoSheduleForm::CorrectionsCellChanged(QTableWidgetItem* item) {
    // Changes in the other columns are ignored; those columns are never made editable.
    if (item->column() != kMinutesColumn)
        return;
    Edit([row = item->row(), text = item->text()](TAsunoScheduleModel& m) {
        return m.TypeCorrectionMinutes(row, text);
    });
}

TGeneratorTexts TAsunoSheduleForm::GeneratorTexts() const {
    // Positional: the order of these texts must match the order of TGeneratorTexts' members, which
    // differs from the panel's layout order.
    return {latitude_->text(), longitude_->text(), timeZone_->text(),
            twilight_->text(), precision_->text(), minimumWork_->text()};
}

void TAsunoSheduleForm::ShowGeneratorTexts(const TGeneratorTexts& texts) {
    latitude_->setText(texts.Latitude);
    longitude_->setText(texts.Longitude);
    timeZone_->setText(texts.TimeZone);
    twilight_->setText(texts.Twilight);
    precision_->setText(texts.Precision);
    minimumWork_->setText(texts.MinimumWork);
}

void TAsunoSheduleForm::SpeedButton2Click() {
    TGeneratorTexts texts = GeneratorTexts();
    // Positional too: summer time, then the КМ1, КМ2, КМ3 and dimmer boxes.
    const TGeneratorChoices choices{summerTime_->isChecked(), takesPart_[0]->isChecked(), takesPart_[1]->isChecked(),
                                    takesPart_[2]->isChecked(), takesPart_[3]->isChecked()};
    Model().GenerateYear(texts, choices);
    // The fields are set from texts after generating, and only the day grid redraws.
    ShowGeneratorTexts(texts);
    RefreshDayGrid();
}

void TAsunoSheduleForm::SpeedButton7Click() {
    const TAsunoDayList& days = Model().DayList();
    // Chart and totals are drawn from the day list as it stands now and are not redrawn by later
    // edits.
    image1_->setPixmap(QPixmap::fromImage(YearChartImage(days)));
    const TYearTotals totals = YearTotals(days);
    label1_->setText(WrappedBetweenLoads(WorkTimeText(totals)));
    label43_->setText(TotalLines(*label43_, TotalTimeText(totals)));
}

void TAsunoSheduleForm::ChoosePlace(const QString& text, const QString& zone) {
    TGeneratorTexts texts = GeneratorTexts();
    // zone is empty for typed text; the fields are set from texts first, then the notice is shown.
    const TNoticeResult notice = Model().ChoosePlace(text, zone, texts);
    ShowGeneratorTexts(texts);
    logic_.Show(notice);
}

void TAsunoSheduleForm::TrackBarChange(int event, int position) {
    // Each bar keeps its event's level, except the dimmer-start bar, which takes edit7_'s.
    uint8_t level = Model().EconomyEvents()[event].Level;
    if (event == DimmerStart) {
        // A level that is not 0..3 is refused; the event keeps the one it had.
        const std::optional<int> typed = WholeNumber(edit7_->text());
        if (typed && *typed >= 0 && *typed <= 3)
            level = static_cast<uint8_t>(*typed);
        else
            logic_.Show(ErrorNotice(QStringLiteral("Уровень диммирования должен быть целым числом от 0 до 3.")));
    }
    const int placed = Model().MoveEconomyBar(event, position, level);
    // The model may place the event elsewhere. The slider is then moved there with its signals
    // blocked, so no second TrackBarChange runs: a drag to 5 placed at 4 leaves the slider at 4.
    if (placed != position) {
        const QSignalBlocker quiet(trackBars_[event]);
        trackBars_[event]->setValue(placed);
    }
    ShowEventTime(event);
}

void TAsunoSheduleForm::ShowEventTime(int event) {
    const TEconomyEvent& e = Model().EconomyEvents()[event];
    eventTimes_[event]->setText(TimeText(e.Hour, e.Minute));
}

void TAsunoSheduleForm::RefreshDayGrid() {
    // Without the blocker, each setText would fire itemChanged and send the model's own text back
    // through TypeTime.
    const QSignalBlocker quiet(dayGrid_);
    const QBrush buttonFace = palette().button();
    for (int row = 0; row < TAsunoScheduleModel::GridRows; ++row) {
        for (int column = 0; column < TAsunoScheduleModel::GridColumns; ++column) {
            QTableWidgetItem* cell = dayGrid_->item(row, column);
            cell->setText(Model().CellText(row, column));
            const TCellLook look = Model().CellLook(row, column);
            switch (look.Kind) {
            case TCellLook::GridDefault:
                // Clearing both roles lets the grid's palette colours show.
                cell->setData(Qt::BackgroundRole, QVariant());
                cell->setData(Qt::ForegroundRole, QVariant());
                break;
            case TCellLook::ButtonFace:
                cell->setBackground(buttonFace);
                cell->setForeground(Qt::black);
                break;
            case TCellLook::Table:
                cell->setBackground(ToColor(look.Colour));
                cell->setForeground(Qt::black);
                break;
            }
        }
    }
    // Ends with the selected point's labels, which read the same model.
    RefreshSelectedPoint();
}

void TAsunoSheduleForm::RefreshSelectedPoint() {
    // The labels keep what they showed while the selected cell holds no point.
    const std::optional<TSelectedPointLook> look = Model().SelectedPointLook();
    if (!look)
        return;
    // Contactor k is painted on or off by ContactorOn[k]; the dimmer label takes the dimmer-start
    // colour when dimmed, else the button colour.
    for (int k = 0; k < 3; ++k)
        Paint(contactorLabels_[k], ToColor(look->ContactorOn[k] ? SwitchOnColour : SwitchOffColour));
    label17_->setText(look->Time);
    label44_->setText(look->Dimmer);
    Paint(label44_, look->Dimmed ? ToColor(DimmerStartColour) : palette().button().color());
}

void TAsunoSheduleForm::RefreshCorrectionsGrid() {
    const QSignalBlocker quiet(correctionsGrid_);
    // Rows from count on still show CorrectionRow's texts but cannot be edited.
    const int count = Model().CorrectionList().Count();
    for (int row = 0; row < TAsunoScheduleModel::CorrectionRows; ++row) {
        const QStringList texts = Model().CorrectionRow(row);
        for (int column = 0; column < kCorrectionColumns; ++column) {
            QTableWidgetItem* cell = correctionsGrid_->item(row, column);
            cell->setText(texts[column]);
            // Only the minutes of a correction are typed over.
            const bool editable = column == kMinutesColumn && row < count;
            cell->setFlags(editable ? cell->flags() | Qt::ItemIsEditable : cell->flags() & ~Qt::ItemIsEditable);
            // The two fixed columns get the tooltip background.
            if (column != kMinutesColumn)
                cell->setBackground(palette().toolTipBase());
        }
    }
}

TAsunoSheduleForm* ShowAsunoSheduleForm(QMdiArea& frame, const TDeviceWindowContext& context,
                                        TAsunoScheduleModel::YearSource year) {
    // The link's selected state is dereferenced without a check, so one must exist. The form has
    // no parent until AddDeviceWindow places it in the MDI frame.
    auto* form = new TAsunoSheduleForm(context, *context.link.GetSelectedState(), std::move(year));
    QMdiSubWindow* child = AddDeviceWindow(frame, form);
    // Sized to its hint before it is shown.
    child->resize(child->sizeHint());
    child->show();
    return form;
}
