// What the schedule window holds and decides, without any widget: the
// station it serves, the year's day list (the one source of the month grid
// and the day views), the economy events, the last generation's working
// values and the corrections list.
#pragma once

#include "EconomyEvents.h"
#include "ScheduleGenerator.h"
#include "asuno/AsunoRecords.h"
#include "core/LinkRecords.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

struct TRgb {
    uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TRgb&) const = default;
};

// The one colour table of the schedule, by the number of contactors on
// (0..3) and the dimmer level (0..3): each level darkens the level-0 colour.
TRgb ScheduleColour(int contactorsOn, int dimmerLevel);
// Colours of the economy labels: a switch-off edge, a switch-on edge, the
// dimmer window's start and end.
constexpr TRgb SwitchOffColour{130, 190, 100};
constexpr TRgb SwitchOnColour{240, 160, 150};
constexpr TRgb DimmerStartColour{100, 130, 190};
constexpr TRgb DimmerEndColour{140, 140, 140};

struct TDayTime {
    uint8_t Hour = 0;
    uint8_t Minute = 0;
};

// A day as the grid shows it, drawn from its list in the day list.
struct TDayView {
    static constexpr int MaxShown = 24;
    uint8_t Count = 0;
    std::array<TDayTime, MaxShown> Times{};
    std::array<uint8_t, MaxShown> OnFlags{};  // 1: the point switches at least one contactor on
};

// How a grid cell is painted: as the grid paints it (a day without points),
// in the button face (a row below the day's last point), or in the colour
// table's entry for the point.
struct TCellLook {
    enum TKind { GridDefault, ButtonFace, Table } Kind = GridDefault;
    TRgb Colour;
};

// The generator's input fields as typed.
struct TGeneratorTexts {
    QString Latitude = QStringLiteral("56");
    QString Longitude = QStringLiteral("37");
    QString TimeZone = QStringLiteral("3");
    QString Twilight = QStringLiteral("3");
    QString Precision = QStringLiteral("1");
    QString MinimumWork = QStringLiteral("0");
};

struct TGeneratorChoices {
    bool SummerTime = false;
    bool KM1 = true;
    bool KM2 = true;
    bool KM3 = true;
    bool Dimmer = false;
};

class TAsunoScheduleModel {
public:
    static constexpr int GridRows = TAsunoSwitchList::MaxPoints;
    static constexpr int GridColumns = TAsunoDayList::DaysPerMonth;
    static constexpr int CorrectionRows = TAsunoCorrectionList::MaxCorrections;

    using YearSource = std::function<int()>;
    using MessageSink = std::function<void(const QString&)>;

    // year gives today's year (the generator's year); message shows a text
    // to the operator.
    TAsunoScheduleModel(const TSelectedState& station, YearSource year, MessageSink message);

    const TSelectedState& StationState() const { return stationState_; }
    const TAsunoDayList& DayList() const { return dayList_; }
    TDayView DayView(int month, int day) const;

    int ShownMonth() const { return shownMonth_; }
    void ShowMonth(int month);
    // The cell of point `row` of day `column` + 1 of the shown month.
    QString CellText(int row, int column) const;
    TCellLook CellLook(int row, int column) const;

    const TEconomyEvents& EconomyEvents() const { return economyEvents_; }
    // A track bar of the economy group moved; returns where it ends up.
    int MoveEconomyBar(int event, int position, uint8_t dimmerLevel);

    // The generator's button: reads the fields (a field that is not a whole
    // number is reported and takes its default; every field is rewritten
    // with the value used) and replaces the schedule with the new year,
    // unless the generator refuses, which is reported and changes nothing.
    bool GenerateYear(TGeneratorTexts& texts, const TGeneratorChoices& choices);

    const TEconomyEvents& WorkEvents() const { return workEvents_; }
    int WorkEventCount() const { return workEventCount_; }
    const TDayHours& SunRiseHours() const { return sunRiseHours_; }
    const TDayHours& SunSetHours() const { return sunSetHours_; }

    const TAsunoCorrectionList& CorrectionList() const { return correctionList_; }
    TAsunoCorrectionList& CorrectionList() { return correctionList_; }
    // "Дата", "Время", "Поправка" of a corrections grid row; empty texts
    // below the last correction.
    QStringList CorrectionRow(int row) const;

private:
    void ReadGeneratorInputs(TGeneratorTexts& texts, TGeneratorInputs& inputs);
    int ReadWholeNumber(QString& text, int fallback);

    TSelectedState stationState_;
    YearSource year_;
    MessageSink message_;
    TAsunoDayList dayList_;
    int shownMonth_ = 0;
    TEconomyEvents economyEvents_ = InitialEconomyEvents();
    TEconomyEvents workEvents_{};
    int workEventCount_ = 0;
    TDayHours sunRiseHours_{};
    TDayHours sunSetHours_{};
    TAsunoCorrectionList correctionList_;
};

// "Январь" .. "Декабрь".
QString MonthName(int month);
QString TimeText(int hour, int minute);
