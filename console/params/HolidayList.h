// The holiday editor's list without its widgets: the entries of the
// controller's holiday text (day, month and day type per entry, as texts),
// kept in date order by "Добавить", with the selected row and the rules of
// adding, replacing, deleting and retyping an entry. The list has no upper
// size: a text of any length loads whole.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

struct THolidayEntry {
    QString Day;
    QString Month;
    QString Type;  // 0 holiday, 1 Sunday, 2 Saturday, 3 weekday

    bool IsComplete() const { return !Day.isEmpty() && !Month.isEmpty() && !Type.isEmpty(); }
    bool operator==(const THolidayEntry&) const = default;
};

// The type names of the list, by type number.
QStringList HolidayTypeNames();

class THolidayList {
public:
    // Each ";" piece is one row, empty pieces included; a piece's "."
    // fields fill day, month and type, further fields are dropped. The
    // selection goes to the first row.
    void SetText(const QString& text);
    // The complete rows as "d.m.t", joined by ";".
    QString GetText() const;

    int Count() const { return static_cast<int>(rows_.size()); }
    const THolidayEntry& Row(int row) const { return rows_.at(size_t(row)); }
    const std::vector<THolidayEntry>& Rows() const { return rows_; }
    // The selected row, from 0; may stand past the last entry.
    int Selected() const { return selected_; }

    // "Добавить": the entry goes before the first row whose date is not
    // earlier; a row of the same date gets the new type. Day and month must
    // be whole numbers, and so must the dates of the rows it passes; a
    // refusal gives the message and changes nothing. Rows without a date
    // are passed over.
    bool Add(const QString& day, const QString& month, int type, QString* error);
    // "Удалить": the selected row, when it holds an entry.
    void DeleteSelected();
    // Selecting a row; the entry to load into the editing fields when the
    // row has a date. A type that is no number gives the message.
    std::optional<THolidayEntry> Select(int row, QString* error);
    // A new type for the selected row when its date is the one being edited.
    void ChangeType(const QString& day, const QString& month, int type);

private:
    std::vector<THolidayEntry> rows_;
    int selected_ = 0;
};
