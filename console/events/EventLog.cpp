/*
 * Gathers events through TEventLog::Read. It sends one request per registrator with the requested
 * interval and decodes each response's records into rows. Then it sorts the combined list by time,
 * newest first. The interval helpers turn the dialog's choice into the bounds sent. ExportTable
 * lays the rows out in whatever order the caller passes. ClearRegistrators sends its clearing
 * command on its own, with the link's selected state.
 */
#include "events/EventLog.h"

#include "messages/OperatorMessages.h"

#include <algorithm>

namespace {

constexpr double kPresetDaysBack = 7.0;
constexpr TDateTime kAllEventsEnd = 1000000.0;

}  // namespace

TEventInterval DefaultEventInterval(const QDateTime& now) {
    const TDateTime current = QDateTimeToDateTime(now);
    // For example, a call at 14:30 on day D gives a Start of midnight on day D minus 7, an End of
    // 14:30 on day D, and All set.
    return {QDateTimeToDateTime(QDateTime(now.date(), QTime(0, 0))) - kPresetDaysBack, current, true};
}

TEventInterval RequestedInterval(const TEventInterval& chosen) {
    // The chosen Start and End are ignored when All is set. Otherwise the bounds are passed
    // through unchanged.
    if (chosen.All)
        return {0.0, kAllEventsEnd, true};
    return chosen;
}

TDateTime CombineDateAndTime(const QDate& date, const QTime& time) {
    return QDateTimeToDateTime(QDateTime(date, QTime(0, 0))) + time.msecsSinceStartOfDay() / kMsPerDay;
}

std::vector<TC65Event> ReadEventRecords(TC65Response& response) {
    std::vector<TC65Event> events;
    // The loop ends when ReadEvent yields nothing, meaning no whole record is left.
    while (auto event = response.ReadEvent())
        events.push_back(*event);
    return events;
}

std::unique_ptr<TC65Response> RequestEvents(IControllerLink& link, const TSelectedState& state, uint8_t registrator,
                                            TDateTime start, TDateTime end) {
    TC65Request request(tc65::ReadEvents(registrator));
    request.AddDateTime(start);
    request.AddDateTime(end);
    return request.Execute(link, state);
}

TEventLog::TEventLog(IControllerLink& link, IMessageBoxes& messages, const TSelectedState& state,
                     std::vector<uint8_t> registrators, TEventInterval requested)
    : link_(link), messages_(messages), state_(state), registrators_(std::move(registrators)), requested_(requested) {}

void TEventLog::Read() {
    // While this flag is set, the events window's MayAutoPoll refuses a poll.
    reading_ = true;
    // Rows are cleared first, so an early stop leaves only the rows of this read.
    rows_.clear();
    for (const uint8_t registrator : registrators_) {
        const auto response = RequestEvents(link_, state_, registrator, requested_.Start, requested_.End);
        if (!ResponseAccepted(response.get())) {
            ShowResponseError(messages_, response.get());
            link_.SetAbort(true);
            // The registrators after the failing one are not asked.
            break;
        }
        AddEvents(*response);
    }
    // The comparison uses greater-than, so the newest time comes first. A stable sort keeps equal
    // times in registrator order, then record order: if registrators 0 and 2 both hold an event at
    // the same time, registrator 0's event comes first.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const TEventRow& a, const TEventRow& b) { return a.Time > b.Time; });
    reading_ = false;
}

void TEventLog::AddEvents(TC65Response& response) {
    for (const TC65Event& event : ReadEventRecords(response))
        rows_.push_back({event.Time, event.Code, event.CodeText(), event.ArgText()});
}

TExportTable TEventLog::ExportTable(const QString& title, const std::vector<size_t>& order) const {
    TExportTable table;
    table.title = title;
    table.columns = {{QStringLiteral("Дата и время"), 20},
                     {QStringLiteral("Код"), 8},
                     {QStringLiteral("Описание"), 60},
                     {QStringLiteral("Информация"), 30}};
    for (const size_t index : order) {
        // at() throws on an index past Rows(), so the order must hold indexes into the current
        // rows.
        const TEventRow& row = rows_.at(index);
        // The code is stored as an unsigned 64-bit value, so codes with the top bit set stay
        // positive.
        table.rows.push_back({{DateTimeToQDateTime(row.Time), qulonglong(row.Code), row.Description, row.Info}});
    }
    return table;
}

bool ClearRegistrators(IControllerLink& link, IMessageBoxes& messages) {
    // This uses the link's current selection, not the state of any open window.
    const auto response = ExecuteCommand(tc65::kClearRegistrators, link, *link.GetSelectedState());
    if (ResponseAccepted(response.get()))
        return true;
    ShowResponseError(messages, response.get());
    return false;
}
