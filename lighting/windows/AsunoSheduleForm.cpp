/*
 * Builds the schedule window's widgets and passes the user's actions to the TAsunoScheduleModel it
 * owns. The constructor sets the day grid on top, with the legend, the corrections and generator
 * column, and the economy group in a row below, then fills the labels and grids from the model.
 * Each handler calls the model first and then redraws what changed from it: the month combo
 * redraws the day grid, the generate button redraws the fields and the grid, and each economy
 * slider redraws its time label. Of the buttons, only "Расписание на год" is created enabled and
 * connected.
 */
#include "AsunoSheduleForm.h"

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
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Width of each day column, also used as the lower bound when the columns stretch.
constexpr int DayColumnWidth = 32;
// Height of one grid row, also used for the grids' minimum and maximum heights.
constexpr int GridRowHeight = 18;
constexpr int LegendHeight = 20;

QColor ToColor(const TRgb& rgb) { return QColor(rgb.Red, rgb.Green, rgb.Blue); }

// Without auto-fill the palette's Window colour is not painted and the label shows its parent's
// background. The object name lets the label be found by name.
QLabel* ColouredLabel(const QString& text, const TRgb& colour, QWidget* parent, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ToColor(colour));
    label->setPalette(palette);
    label->setMaximumHeight(LegendHeight);
    return label;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent, bool available = true) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Editing, the exchange with the controller and the year chart are not
    // offered by this window yet.
    button->setEnabled(available);
    return button;
}

// Every cell gets a centred item up front, so RefreshDayGrid and RefreshCorrectionsGrid can call
// item(r, c) without a null check. Editing is switched off, and the small font, zero padding and
// absence of eliding let short texts fit in narrow columns.
QTableWidget* Grid(const char* name, int rows, int columns, QWidget* parent) {
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->verticalHeader()->hide();
    grid->setShowGrid(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont small = grid->font();
    small.setPointSize(7);
    grid->setFont(small);
    grid->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    grid->setTextElideMode(Qt::ElideNone);
    grid->setStyleSheet(QStringLiteral("QTableWidget::item { padding: 0px; }"));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, c, item);
        }
    }
    return grid;
}

// The names and look of one economy event's slider, time label and caption.
struct TEventControl {
    const char* trackBar;
    const char* timeLabel;
    const char* caption;
    const char* captionName;
    TRgb colour;
};

// Events come in pairs: off and on for each of the three contactors, then dimmer start and end.
// The index here is the same event index that is passed to the model and used with
// EconomyEvents().
const TEventControl EventControls[EconomyEventCount] = {
    {"TrackBar1", "Label6", "Откл.", "Label9", SwitchOffColour},
    {"TrackBar2", "Label21", "Вкл.  ", "Label20", SwitchOnColour},
    {"TrackBar3", "Label23", "Откл.", "Label22", SwitchOffColour},
    {"TrackBar4", "Label24", "Вкл.  ", "Label25", SwitchOnColour},
    {"TrackBar5", "Label27", "Откл.", "Label26", SwitchOffColour},
    {"TrackBar6", "Label28", "Вкл.  ", "Label29", SwitchOnColour},
    {"TrackBar7", "Label57", "Начало", "Label63", DimmerStartColour},
    {"TrackBar8", "Label62", " Конец ", "Label58", DimmerEndColour},
};

}  // namespace

// An empty Year falls back to the current calendar year. An empty Message falls back to a critical
// box parented to this window.
TAsunoSheduleForm::TAsunoSheduleForm(const TSelectedState& station, IControllerLink* link,
                                     TScheduleWindowServices services, QWidget* parent)
    : QWidget(parent),
      model_(
          station, services.Year ? services.Year : [] { return QDate::currentDate().year(); },
          services.Message
              ? services.Message
              : [this](const QString& text) { QMessageBox::critical(this, QString::fromUtf8("Ошибка"), text); }),
      link_(link) {
    setObjectName(QStringLiteral("AsunoSheduleForm"));
    setWindowTitle(QString::fromUtf8("Расписание АСУ НО"));
    resize(994, 605);

    panStationName_ = new QLabel(station.Station.Name, this);
    panStationName_->setObjectName(QStringLiteral("panStationName"));
    panStationName_->setAlignment(Qt::AlignCenter);
    panStationName_->setAutoFillBackground(true);
    panStationName_->setStyleSheet(QStringLiteral("background: grey; color: white; font-weight: bold;"));

    // The day grid spans the window; the legend, the corrections with the
    // generator and the economy group share the space below it.
    auto* middle = new QVBoxLayout;
    // The corrections and the generator are stacked in the middle column, and the stretch keeps
    // them at its top.
    middle->addWidget(BuildCorrections());
    middle->addWidget(BuildGeneration());
    middle->addStretch();
    auto* lower = new QHBoxLayout;
    // The three lower columns share the width equally.
    lower->addWidget(BuildLegend(), 1);
    lower->addLayout(middle, 1);
    lower->addWidget(BuildEconomy(), 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(panStationName_);
    outer->addWidget(BuildDayGridArea());
    // The lower row gets the stretch, so extra height goes there while the day grid keeps its
    // minimum.
    outer->addLayout(lower, 1);

    // This has to come after BuildEconomy, which fills eventTimes_. The labels show the model's
    // times even though every slider starts at MidnightPosition.
    for (int event = 0; event < EconomyEventCount; ++event)
        ShowEventTime(event);
    RefreshDayGrid();
    RefreshCorrectionsGrid();
}

QWidget* TAsunoSheduleForm::BuildDayGridArea() {
    auto* area = new QWidget(this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(Button("SpeedButton1", "Копировать вправо", area, false));
    tools->addWidget(Button("SpeedButton4", "Очистить", area, false));
    tools->addWidget(Button("SpeedButton8", "Сортировать", area, false));
    comboBox1_ = new QComboBox(area);
    comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    for (int month = 0; month < TAsunoDayList::Months; ++month)
        comboBox1_->addItem(MonthName(month));
    comboBox1_->setMaxVisibleItems(12);
    // The combo is connected only after the months are added. Adding the first item moves the
    // current index from -1 to 0 and emits currentIndexChanged, and ComboBox1Change would then
    // redraw dayGrid_, which does not exist until further down.
    connect(comboBox1_, &QComboBox::currentIndexChanged, this, &TAsunoSheduleForm::ComboBox1Change);
    tools->addWidget(comboBox1_);
    tools->addWidget(Button("SpeedButton6", "Записать дни", area, false));
    // The day count accepts 1..31 but is created disabled.
    auto* days = new QSpinBox(area);
    days->setObjectName(QStringLiteral("Edit6"));
    days->setRange(1, 31);
    days->setEnabled(false);
    tools->addWidget(days);
    tools->addStretch();

    dayGrid_ = Grid("dxTreeList1", TAsunoScheduleModel::GridRows, TAsunoScheduleModel::GridColumns, area);
    for (int c = 0; c < TAsunoScheduleModel::GridColumns; ++c) {
        // Columns are headed 1..GridColumns.
        dayGrid_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::number(c + 1)));
        dayGrid_->setColumnWidth(c, DayColumnWidth);
    }
    // The 31 days fill the grid's width rather than scroll.
    dayGrid_->horizontalHeader()->setMinimumSectionSize(DayColumnWidth - 4);
    dayGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dayGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for every row at 18 px, plus two rows' height for the header and frame, plus 4 px.
    dayGrid_->setMinimumHeight(TAsunoScheduleModel::GridRows * GridRowHeight + 2 * GridRowHeight + 4);

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(tools);
    layout->addWidget(dayGrid_);
    return area;
}

// Swatch grid: the row is the number of contactors on (0..3), column 0 has no dimming, and columns
// 1..3 are dimmer levels. Each colour comes from ScheduleColour(on, level), and the names are
// looked up by [on][level - 1].
QWidget* TAsunoSheduleForm::BuildLegend() {
    auto* area = new QWidget(this);
    auto* legend = new QGridLayout;
    const char* rowTexts[] = {"   Отключены  ", "  Включен    1 ", "   Включены 2 ", "   Включены 3 "};
    const char* rowNames[] = {"Label2", "Label3", "Label14", "Label15"};
    const char* dimmerNames[4][3] = {{"Label54", "Label55", "Label56"},
                                     {"Label45", "Label48", "Label51"},
                                     {"Label46", "Label49", "Label52"},
                                     {"Label47", "Label50", "Label53"}};
    for (int on = 0; on < 4; ++on) {
        legend->addWidget(ColouredLabel(QString::fromUtf8(rowTexts[on]), ScheduleColour(on, 0), area, rowNames[on]), on,
                          0);
        for (int level = 1; level <= 3; ++level) {
            legend->addWidget(ColouredLabel(QStringLiteral("   Д %1 ").arg(level), ScheduleColour(on, level), area,
                                            dimmerNames[on][level - 1]),
                              on, level);
        }
    }

    auto* selected = new QGridLayout;
    auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), area);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    selected->addWidget(label("Label10", "Состояние контакторов"), 0, 0, 1, 3);
    selected->addWidget(label("Label17", "с  "), 1, 0, 1, 3);
    // The three contactor swatches start in the switch-off colour.
    selected->addWidget(ColouredLabel(QStringLiteral("КМ1"), SwitchOffColour, area, "Label11"), 2, 0);
    selected->addWidget(ColouredLabel(QStringLiteral("КМ2"), SwitchOffColour, area, "Label12"), 2, 1);
    selected->addWidget(ColouredLabel(QStringLiteral("КМ3"), SwitchOffColour, area, "Label13"), 2, 2);
    selected->addWidget(label("Label44", "Диммирование :"), 3, 0, 1, 3);

    auto* totals = new QVBoxLayout;
    totals->addWidget(label("Label1", "Время работы : "));
    totals->addWidget(label("Label43", "Всего  :    "));
    totals->addWidget(Button("SpeedButton7", "Состояние АСУНО за год", area, false));
    auto* chart = new QScrollArea(area);
    chart->setObjectName(QStringLiteral("ScrollBox1"));
    auto* image = new QLabel(chart);
    image->setObjectName(QStringLiteral("Image1"));
    // Same size as the year chart, kChartWidth by kChartHeight.
    image->setFixedSize(380, 305);
    chart->setWidget(image);
    totals->addWidget(chart);

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(legend);
    layout->addLayout(selected);
    // The totals get the stretch, so the chart's scroll area takes the legend column's leftover
    // height.
    layout->addLayout(totals, 1);
    return area;
}

QWidget* TAsunoSheduleForm::BuildCorrections() {
    auto* area = new QWidget(this);
    auto* title = new QLabel(QString::fromUtf8("Временные поправки к расписанию"), area);
    title->setObjectName(QStringLiteral("Label16"));
    correctionsGrid_ = Grid("dxTreeList2", TAsunoScheduleModel::CorrectionRows, 3, area);
    const char* headers[] = {"Дата", "Время", "Поправка"};
    const int widths[] = {70, 50, 60};
    for (int c = 0; c < 3; ++c) {
        correctionsGrid_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(headers[c])));
        correctionsGrid_->setColumnWidth(c, widths[c]);
    }
    for (int r = 0; r < TAsunoScheduleModel::CorrectionRows; ++r) {
        // The date and time columns of every row are tinted with the tooltip base brush. The
        // correction column keeps the grid default.
        for (int c = 0; c < 2; ++c)
            correctionsGrid_->item(r, c)->setBackground(palette().toolTipBase());
    }
    // Seven rows of 18 px give at most 126 px; further correction rows scroll.
    correctionsGrid_->setMaximumHeight(7 * GridRowHeight);
    correctionsGrid_->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button("SpeedButton3", "Записать", area, false));
    buttons->addWidget(Button("SpeedButton5", "Прочитать", area, false));
    auto* correctionLabel = new QLabel(QString::fromUtf8("Поправка , "), area);
    correctionLabel->setObjectName(QStringLiteral("Label19"));
    buttons->addWidget(correctionLabel);
    // Correction step in minutes, starting at "10".
    auto* minutes = new QLineEdit(QStringLiteral("10"), area);
    minutes->setObjectName(QStringLiteral("Edit5"));
    minutes->setMaximumWidth(40);
    buttons->addWidget(minutes);
    auto* unit = new QLabel(QString::fromUtf8("минут +/-"), area);
    unit->setObjectName(QStringLiteral("Label18"));
    buttons->addWidget(unit);

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(correctionsGrid_);
    layout->addLayout(buttons);
    return area;
}

// The edit goes in column 0 and its caption in column 1 of the given row. Both are created without
// a parent and take one when the layout is installed on, or added into a layout of, the panel.
QLineEdit* TAsunoSheduleForm::AddField(QGridLayout* grid, int row, const char* edit, const char* text,
                                       const char* label, const char* caption) {
    auto* field = new QLineEdit(QString::fromUtf8(text));
    field->setObjectName(QString::fromLatin1(edit));
    field->setMaximumWidth(50);
    auto* name = new QLabel(QString::fromUtf8(caption));
    name->setObjectName(QString::fromLatin1(label));
    grid->addWidget(field, row, 0);
    grid->addWidget(name, row, 1);
    return field;
}

// The field texts start at 56, 37, 3, 3, 0 and 1. The place combo is shown but disabled.
QWidget* TAsunoSheduleForm::BuildGeneration() {
    auto* panel = new QGroupBox(QString::fromUtf8("Генерация расписания"), this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    auto* places = new QComboBox(panel);
    places->setObjectName(QStringLiteral("ComboBox2"));
    places->setEditable(true);
    places->setEditText(QString::fromUtf8("Город"));
    places->setEnabled(false);
    grid->addWidget(places, 0, 0, 1, 2);
    auto* generate = Button("SpeedButton2", "Расписание на год", panel);
    connect(generate, &QPushButton::clicked, this, &TAsunoSheduleForm::SpeedButton2Click);
    grid->addWidget(generate, 0, 2, 1, 2);

    latitude_ = AddField(grid, 1, "Edit1", "56", "Label4", "Северной широты");
    longitude_ = AddField(grid, 2, "Edit2", "37", "Label5", "Восточной долготы");
    timeZone_ = AddField(grid, 3, "Edit3", "3", "Label7", "Время от Гринвича+");
    twilight_ = AddField(grid, 4, "Edit4", "3", "Label8", "Сумерки");
    auto* side = new QGridLayout;
    minimumWork_ = AddField(side, 0, "Edit18", "0", "Label30", "Работа min, часов");
    precision_ = AddField(side, 1, "Edit19", "1", "Label31", "Точность, минут");
    summerTime_ = new QCheckBox(QString::fromUtf8("Летнее время"), panel);
    summerTime_->setObjectName(QStringLiteral("CheckBox1"));
    side->addWidget(summerTime_, 2, 0, 1, 2);
    // The side fields and the summer-time box span rows 1..4 in columns 2..3, beside the four
    // place fields.
    grid->addLayout(side, 1, 2, 4, 2);
    // The panel is held at its hinted height so the fields cannot be squeezed over one another.
    panel->setMinimumHeight(panel->sizeHint().height());
    return panel;
}

QWidget* TAsunoSheduleForm::BuildEconomy() {
    auto* group = new QGroupBox(QString::fromUtf8("Режим экономии"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    const char* pairNames[] = {"CheckBox7", "CheckBox8", "CheckBox9", "CheckBox2"};
    const char* pairTexts[] = {"КМ1", "КМ2", "КМ3", "Диммер"};
    for (int pair = 0; pair < 4; ++pair) {
        auto* box = new QCheckBox(QString::fromUtf8(pairTexts[pair]), group);
        box->setObjectName(QString::fromLatin1(pairNames[pair]));
        // KM1..KM3 start checked to take part, and the dimmer starts unchecked.
        box->setChecked(pair < 3);
        takesPart_[pair] = box;
        grid->addWidget(box, pair * 2, 0);
    }
    for (int event = 0; event < EconomyEventCount; ++event) {
        const TEventControl& control = EventControls[event];
        auto* bar = new QSlider(Qt::Horizontal, group);
        bar->setObjectName(QString::fromLatin1(control.trackBar));
        bar->setRange(0, LastPosition);
        bar->setTickPosition(QSlider::TicksBelow);
        bar->setTickInterval(1);
        bar->setPageStep(1);
        // The value is set before the connect below, so placing the slider does not call
        // TrackBarChange during construction.
        bar->setValue(MidnightPosition);
        // Capturing the event index lets one handler serve all eight sliders.
        connect(bar, &QSlider::valueChanged, this, [this, event](int position) { TrackBarChange(event, position); });
        trackBars_[event] = bar;
        // This always works out to the event itself: event 5 gives 2*2 + 1 = 5. Each off/on pair
        // thus sits in rows 2k and 2k+1, beside the checkbox in row 2k.
        const int row = event / 2 * 2 + event % 2;
        grid->addWidget(bar, row, 1);
        grid->addWidget(ColouredLabel(QString::fromUtf8(control.caption), control.colour, group, control.captionName),
                        row, 2);
        eventTimes_[event] = ColouredLabel(QString(), control.colour, group, control.timeLabel);
        grid->addWidget(eventTimes_[event], row, 3);
    }
    auto* scale = new QLabel(QStringLiteral("18:00            00:00            06:00"), group);
    // The time scale goes in row 8, under the last slider's column.
    grid->addWidget(scale, 2 * 4, 1);
    dimmerLevel_ = new QSpinBox(group);
    dimmerLevel_->setObjectName(QStringLiteral("Edit7"));
    dimmerLevel_->setRange(0, 3);
    auto* levelCaption = new QLabel(QString::fromUtf8("Уровень"), group);
    levelCaption->setObjectName(QStringLiteral("Label64"));
    auto* level = new QHBoxLayout;
    level->addWidget(levelCaption);
    level->addWidget(dimmerLevel_);
    // The dimmer level, 0..3 like the legend's levels, sits in row 7 beside the dimmer end slider.
    // Its value is sent with each slider move.
    grid->addLayout(level, 7, 0);
    return group;
}

// The month is the combo index, 0..11 in the order the names were added.
void TAsunoSheduleForm::ComboBox1Change(int month) {
    model_.ShowMonth(month);
    RefreshDayGrid();
}

void TAsunoSheduleForm::SpeedButton2Click() {
    // The six field texts are copied in and written back after GenerateYear, so whatever it leaves
    // in texts is shown in the fields.
    TGeneratorTexts texts{latitude_->text(), longitude_->text(), timeZone_->text(),
                          twilight_->text(), precision_->text(), minimumWork_->text()};
    // The order is summer time, then KM1, KM2, KM3 and the dimmer taking part.
    TGeneratorChoices choices{summerTime_->isChecked(), takesPart_[0]->isChecked(), takesPart_[1]->isChecked(),
                              takesPart_[2]->isChecked(), takesPart_[3]->isChecked()};
    model_.GenerateYear(texts, choices);
    latitude_->setText(texts.Latitude);
    longitude_->setText(texts.Longitude);
    timeZone_->setText(texts.TimeZone);
    twilight_->setText(texts.Twilight);
    precision_->setText(texts.Precision);
    minimumWork_->setText(texts.MinimumWork);
    // Only the day grid is redrawn; the corrections grid and event labels are left as they were.
    RefreshDayGrid();
}

void TAsunoSheduleForm::TrackBarChange(int event, int position) {
    // The model returns where it actually placed the event.
    const int placed = model_.MoveEconomyBar(event, position, static_cast<uint8_t>(dimmerLevel_->value()));
    if (placed != position) {
        // The blocker stops setValue from emitting valueChanged and re-entering this handler. For
        // example, a drag to 10 that the model places at 8 moves the slider to 8 with no second
        // call.
        const QSignalBlocker quiet(trackBars_[event]);
        trackBars_[event]->setValue(placed);
    }
    ShowEventTime(event);
}

void TAsunoSheduleForm::ShowEventTime(int event) {
    const TEconomyEvent& e = model_.EconomyEvents()[event];
    // The label takes its time from the model, so it shows the placed position, not the one
    // dragged to.
    eventTimes_[event]->setText(TimeText(e.Hour, e.Minute));
}

void TAsunoSheduleForm::RefreshDayGrid() {
    // Taken once per redraw for all ButtonFace cells.
    const QBrush buttonFace = palette().button();
    for (int row = 0; row < TAsunoScheduleModel::GridRows; ++row) {
        for (int column = 0; column < TAsunoScheduleModel::GridColumns; ++column) {
            QTableWidgetItem* cell = dayGrid_->item(row, column);
            cell->setText(model_.CellText(row, column));
            const TCellLook look = model_.CellLook(row, column);
            switch (look.Kind) {
            case TCellLook::GridDefault:
                // Clearing both roles returns the cell to the table's own colours.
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
}

void TAsunoSheduleForm::RefreshCorrectionsGrid() {
    for (int row = 0; row < TAsunoScheduleModel::CorrectionRows; ++row) {
        // Each row's list needs at least three entries, one per column.
        const QStringList texts = model_.CorrectionRow(row);
        for (int column = 0; column < 3; ++column)
            correctionsGrid_->item(row, column)->setText(texts[column]);
    }
}

TAsunoSheduleForm* ShowAsunoSheduleForm(QWidget* owner, IControllerLink* link, const TSelectedState& station,
                                        TScheduleWindowServices services) {
    // The form is created without a parent, and WA_DeleteOnClose deletes it when it is closed.
    auto* form = new TAsunoSheduleForm(station, link, std::move(services));
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* area = qobject_cast<QMdiArea*>(owner)) {
        // The frame takes the form's full size: squeezed to the area's
        // default, the generation fields would overlap.
        QMdiSubWindow* frame = area->addSubWindow(form);
        // The frame is grown to at least the form's minimum size hint, so the sub-window is not
        // smaller than the form needs.
        frame->resize(frame->sizeHint().expandedTo(form->minimumSizeHint()));
        frame->show();
    } else {
        // Qt::Window makes the form a top-level window of its own that still belongs to the owner
        // and is deleted with it.
        form->setParent(owner, Qt::Window);
    }
    // In the area case this shows the form inside the frame already shown.
    form->show();
    return form;
}
