// Reading the controller's event registrators over a time interval into one
// list, newest first, and exporting that list; clearing all registrators.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"
#include "export/ExportTable.h"
#include "messages/TC65.h"

#include <QDateTime>

#include <memory>
#include <vector>

// The registrators of "Все регистраторы" (6, the lighting events, has a command of its own).
inline const std::vector<uint8_t> kAllRegistrators = {0, 1, 2, 3, 4, 5};

struct TEventInterval {
    TDateTime Start = 0;
    TDateTime End = 0;
    bool All = true;  // every event, whatever the interval says
};

// The dialog's preset: from midnight seven days ago to now, all events.
TEventInterval DefaultEventInterval(const QDateTime& now);
// The bounds sent on the wire: all events ask for day 0 to day 1000000.
TEventInterval RequestedInterval(const TEventInterval& chosen);
// Whole days of the date plus the fraction of the time of day.
TDateTime CombineDateAndTime(const QDate& date, const QTime& time);

// Every 20-byte event record left in the response; a shorter tail is ignored.
std::vector<TC65Event> ReadEventRecords(TC65Response& response);

// Request 1/registrator with the start and end date-times.
std::unique_ptr<TC65Response> RequestEvents(IControllerLink& link, const TSelectedState& state, uint8_t registrator,
                                            TDateTime start, TDateTime end);

struct TEventRow {
    TDateTime Time = 0;
    uint32_t Code = 0;  // event codes use all 32 bits
    QString Description;
    QString Info;
};

// The events window's logic: its registrators and interval, and the rows of
// the last read.
class TEventLog {
public:
    TEventLog(IControllerLink& link, IMessageBoxes& messages, const TSelectedState& state,
              std::vector<uint8_t> registrators, TEventInterval requested);

    // Reads every registrator in order into a fresh list; the first request
    // that fails shows its error, sets the link's abort flag and ends the
    // read with the rows gathered so far.
    void Read();

    bool Reading() const { return reading_; }
    // Newest first; equal times keep the order they were read in.
    const std::vector<TEventRow>& Rows() const { return rows_; }

    // The rows in the given order (indexes into Rows()) under the grid's columns.
    TExportTable ExportTable(const QString& title, const std::vector<size_t>& order) const;

private:
    void AddEvents(TC65Response& response);

    IControllerLink& link_;
    IMessageBoxes& messages_;
    TSelectedState state_;
    std::vector<uint8_t> registrators_;
    TEventInterval requested_;
    std::vector<TEventRow> rows_;
    bool reading_ = false;
};

// The text export's column separator: a tab followed by "|".
inline const TTextLayout kEventTextLayout{QStringLiteral("\t|"), {}, {}};

// Command 1/31 with the link's selected state; true when the controller
// accepted it, else its error is shown.
bool ClearRegistrators(IControllerLink& link, IMessageBoxes& messages);
