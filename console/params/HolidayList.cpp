/*
 * Keeps the holiday editor's rows as plain texts and orders new entries by a numeric key built
 * from day and month. SetText rebuilds the rows and resets the selection, and Add inserts or
 * retypes a row by that key. Select, DeleteSelected and ChangeType all work through the stored
 * selected index, so the row last passed to Select is the one that a later delete or retype acts
 * on.
 */
#include "params/HolidayList.h"

#include "params/EditorTexts.h"

namespace {

// Month multiplier for the order key; because it is above 31, every valid day of a month sorts
// before any day of the next month: 31 January gives 1·40+31 = 71, and 1 February gives 2·40+1 =
// 81.
constexpr int kDaysPerMonthKey = 40;

// Ordering and selection need both day and month; the type may still be empty.
bool HasDate(const THolidayEntry& entry) { return !entry.Day.isEmpty() && !entry.Month.isEmpty(); }

// The order key month · 40 + day (64 bits: the numbers may be any that the
// fields hold); nothing (and the message) for a date that is no number.
std::optional<int64_t> OrderKey(const QString& day, const QString& month, QString* error) {
    const auto dayNumber = ReadWholeNumber(day, error);
    if (!dayNumber)
        return std::nullopt;
    const auto monthNumber = ReadWholeNumber(month, error);
    if (!monthNumber)
        return std::nullopt;
    // Widened before the multiply so that a very large month cannot overflow; for example, day 3
    // and month 12 give 12·40+3 = 483.
    return int64_t(*monthNumber) * kDaysPerMonthKey + *dayNumber;
}

}  // namespace

QStringList HolidayTypeNames() {
    return {QStringLiteral("Праздник"), QStringLiteral("Воскресенье"), QStringLiteral("Суббота"),
            QStringLiteral("Будни")};
}

void THolidayList::SetText(const QString& text) {
    rows_.clear();
    // Resets to row 0 even when the text turns out empty, so the selection can point past the end;
    // the delete and retype guards check for this.
    selected_ = 0;
    if (text.isEmpty())
        return;
    for (const QString& piece : text.split(u';')) {
        const QStringList fields = piece.split(u'.');
        THolidayEntry entry;
        // An empty piece, such as the one between ";;", still adds an empty row, so the row count
        // follows the piece count; a missing field reads as an empty text.
        if (!piece.isEmpty()) {
            entry.Day = fields.value(0);
            entry.Month = fields.value(1);
            entry.Type = fields.value(2);
        }
        rows_.push_back(entry);
    }
}

QString THolidayList::GetText() const {
    QStringList entries;
    for (const THolidayEntry& row : rows_)
        if (row.IsComplete())
            entries << QStringLiteral("%1.%2.%3").arg(row.Day, row.Month, row.Type);
    return entries.join(u';');
}

bool THolidayList::Add(const QString& day, const QString& month, int type, QString* error) {
    const auto key = OrderKey(day, month, error);
    if (!key)
        return false;
    const THolidayEntry entry{day, month, QString::number(type)};
    size_t place = 0;
    for (; place < rows_.size(); ++place) {
        if (!HasDate(rows_[place]))
            continue;
        // A passed row with an unreadable date stops the whole add with that row's message; rows
        // beyond the insertion point are never read.
        const auto rowKey = OrderKey(rows_[place].Day, rows_[place].Month, error);
        if (!rowKey)
            return false;
        // The same date keeps its place and only takes the new type, so no duplicate row is made.
        if (*rowKey == *key) {
            rows_[place].Type = entry.Type;
            return true;
        }
        if (*rowKey > *key)
            break;
    }
    // When no later date is found, place equals the row count and the entry is appended.
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(place), entry);
    return true;
}

void THolidayList::DeleteSelected() {
    if (selected_ >= 0 && selected_ < Count())
        rows_.erase(rows_.begin() + selected_);
}

std::optional<THolidayEntry> THolidayList::Select(int row, QString* error) {
    selected_ = row;
    if (row < 0 || row >= Count() || !HasDate(rows_[size_t(row)]))
        return std::nullopt;
    const THolidayEntry& entry = rows_[size_t(row)];
    if (!entry.Type.isEmpty() && !ReadWholeNumber(entry.Type, error))
        return std::nullopt;
    return entry;
}

void THolidayList::ChangeType(const QString& day, const QString& month, int type) {
    if (selected_ < 0 || selected_ >= Count())
        return;
    THolidayEntry& row = rows_[size_t(selected_)];
    if (row.Day == day && row.Month == month)
        row.Type = QString::number(type);
}
