// What the schedule window holds and decides, without any widget: the
// station it serves, the year's day list (the one source of the month grid,
// the day views and the chart), the economy events, the last generation's
// working values, the corrections list, the selected cell, and every
// operation on them: editing, corrections, and placing what the controller
// answered.
#pragma once

#include "EconomyEvents.h"
#include "OperatorText.h"
#include "ScheduleGenerator.h"
#include "asuno/AsunoRecords.h"
#include "core/LinkRecords.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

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

// The labels of the selected point: which contactors it switches on, its
// time and day, its dimmer level.
struct TSelectedPointLook {
    std::array<bool, 3> ContactorOn{};  // KM1, KM2, KM3
    QString Time;                       // "с  18:30 ,  Март  21"
    QString Dimmer;                     // "Диммирование: 2  "
    bool Dimmed = false;

    bool operator==(const TSelectedPointLook&) const = default;
};

// How an answer to the schedule read went.
enum class TScheduleAnswer {
    Placed,     // day records placed (records with a bad date skipped)
    NoRecords,  // data without a day record: the schedule is empty now
    Malformed,  // not whole day records: nothing changed
};

class TC65Response;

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

    // The selected cell is the grid's current cell (row = point, column =
    // day - 1); the point menu and the corrections act on it.
    void SelectCell(int row, int column);
    // A mouse press on a cell also makes the next copy to the right start at
    // the next day again.
    void PressCell(int row, int column);
    int SelectedDay() const { return selectedDay_; }
    // Nothing when the selected point does not exist.
    std::optional<TSelectedPointLook> SelectedPointLook() const;

    // Editing of the shown month; each changes the day list only.
    // A typed time replaces the time of the cell's point, or adds a point
    // (no contactors, level 0) at the end of the day while it has room.
    TNoticeResult TypeTime(int row, int column, const QString& text);
    // Of the selected point, when it exists.
    void SetContactors(uint8_t contactors);
    void SetDimmerMode(uint8_t level);
    void DeletePoint();
    // Copies the selected day's first eight points (dimmer level 0) over the
    // day CopyOffset + 1 slots on; each press goes one day further, up to the
    // first day of the next month. Nothing past the last slot of the year.
    void CopyRight();
    int CopyOffset() const { return copyOffset_; }
    void ClearShownMonth();
    void SortSelectedDay();

    // A line of the place list (zone: its time zone, empty for a typed line)
    // into the latitude, longitude and time-zone fields.
    TNoticeResult ChoosePlace(const QString& text, const QString& zone, TGeneratorTexts& texts) const;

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
    // "Дата", "Время", "Поправка" of a corrections grid row; empty texts
    // below the last correction.
    QStringList CorrectionRow(int row) const;
    // Sets the correction of the selected point to the minutes typed (their
    // negative for the minus command), or adds it while the list has room.
    TNoticeResult SetCorrection(const QString& minutesText, bool negative);
    // Every correction of the selected point.
    void DeletePointCorrections();
    void DeleteCorrection(int row);
    void ZeroCorrection(int row);
    // Minutes typed into the "Поправка" column of a row that holds one.
    TNoticeResult TypeCorrectionMinutes(int row, const QString& text);

    // The answer to the schedule read: with whole day records, the schedule
    // becomes what it holds; a record with a bad month or day is skipped, a
    // day keeps every point the controller gives.
    TScheduleAnswer PlaceScheduleAnswer(TC65Response& response);
    // The answer to the corrections read: its first twenty corrections
    // replace the list (an answer without data empties it).
    void PlaceCorrectionsAnswer(TC65Response& response);

private:
    void ReadGeneratorInputs(TGeneratorTexts& texts, TGeneratorInputs& inputs);
    int ReadWholeNumber(QString& text, int fallback);
    TAsunoDay& ShownDay(int day);
    const TAsunoSwitch* SelectedPointRecord() const;
    TNoticeResult ReadCorrectionMinutes(const QString& text, int sign, int8_t& minutes) const;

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
    int selectedDay_ = 1;
    int selectedPoint_ = 0;
    int copyOffset_ = 0;
};

// "Январь" .. "Декабрь".
QString MonthName(int month);
QString TimeText(int hour, int minute);
