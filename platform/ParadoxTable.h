// One Paradox table file of the family's database, read and written through
// pxlib. Fields are reached by name (without regard to case); texts are
// CP866 in the file and UTF-8 here. A value is checked against its field
// before anything is written: a text longer than the field or with a
// character outside CP866 is refused, never cut or replaced. Writes change
// rows in place while holding an advisory lock on a side file
// ("<table file>.lock"), which our own readers share.
#pragma once

#include "ParadoxError.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

enum TParadoxFieldType : uint8_t {
    pftAlpha = 0x01,
    pftDate = 0x02,
    pftShort = 0x03,
    pftLong = 0x04,
    pftCurrency = 0x05,
    pftNumber = 0x06,
    pftLogical = 0x09,
    pftTime = 0x14,
    pftTimestamp = 0x15,
    pftAutoInc = 0x16,
};

struct TParadoxField {
    QString Name;
    uint8_t Type = pftAlpha;
    int Length = 0;  // bytes in the record; for Alpha the longest text
};
using TParadoxFields = std::vector<TParadoxField>;

// Null, a whole number (Short, Long, AutoInc, Date, Time), a floating number
// (Number, Currency, Timestamp), a Logical or a text.
using TParadoxValue = std::variant<std::monostate, int64_t, double, bool, QString>;

// One row: its position in the file and a value per field.
class TParadoxRecord {
public:
    TParadoxRecord(std::shared_ptr<const TParadoxFields> fields, int recordNo);

    int RecordNo() const { return recordNo_; }
    const TParadoxFields& Fields() const { return *fields_; }

    // The field's index; EParadoxError when the table has no such field.
    size_t FieldIndex(QStringView name) const;
    const TParadoxValue& Value(QStringView name) const;
    bool IsNull(QStringView name) const;
    // Null reads as an empty text, 0 or false, as the old table component did.
    QString Text(QStringView name) const;
    int64_t Integer(QStringView name) const;
    bool Boolean(QStringView name) const;

    void Set(QStringView name, TParadoxValue value);
    void SetAt(size_t index, TParadoxValue value) { values_.at(index) = std::move(value); }
    const std::vector<TParadoxValue>& Values() const { return values_; }

private:
    std::shared_ptr<const TParadoxFields> fields_;
    int recordNo_;
    std::vector<TParadoxValue> values_;
};

class TParadoxTable {
public:
    using TRows = std::vector<TParadoxRecord>;
    using TEditor = std::function<void(TRows& rows)>;

    // Reads the header and every row; EParadoxError for a missing or damaged
    // file. Nothing stays open afterwards.
    static TParadoxTable Open(const QString& path);

    // A new table file holding the given rows (an existing file is replaced
    // whole). Every value and field name is checked first, so a refused one
    // leaves the old file as it was. With key fields (whole numbers, the
    // leading ones) the table is keyed: its rows go in key order and its
    // primary index file ("<name>.PX") is written beside it.
    static void Create(const QString& path, const TParadoxFields& fields,
                       const std::vector<std::vector<TParadoxValue>>& rows, int codePage = 866, int keyFields = 0);

    // Changes rows in place: under the exclusive lock, reads every row
    // afresh, lets the editor change values, checks every changed value and
    // only then writes the changed rows over their places. Rows are neither
    // added nor removed, and the key fields of a keyed table stay as they
    // are (pxlib would leave its index file behind). Returns the number of
    // rows written.
    static int Edit(const QString& path, const TEditor& editor);

    // Adds one row. Under the exclusive lock the rows are read afresh; fill
    // sets the new row's values (all null at first). An auto-increment
    // field gets one above every value it holds and the header's counter
    // advances. Returns that value (0 for a table without one).
    static int64_t AddRow(const QString& path, const std::function<void(TParadoxRecord&)>& fill);
    // Deletes the rows the predicate picks among the rows read afresh under
    // the exclusive lock. Returns how many.
    static int DeleteRows(const QString& path, const std::function<bool(const TParadoxRecord&)>& doomed);
    // Both write a complete copy beside the table and rename it over the
    // table, so readers never see half a table and a failure leaves the
    // file as it was. The copy keeps the file type, code page, table name,
    // block size and every other row with its nulls. A keyed table gets a
    // new primary index that is read back before it replaces the old one;
    // a table with secondary indexes, or with fields this layer does not
    // carry (memos, blobs), is refused.

    const QString& Path() const { return path_; }
    const TParadoxFields& Fields() const { return *fields_; }
    int CodePage() const { return codePage_; }
    const TRows& Records() const { return records_; }

    // The first row the predicate accepts, in file order; nullptr for none.
    const TParadoxRecord* FindFirst(const std::function<bool(const TParadoxRecord&)>& accept) const;

private:
    TParadoxTable() = default;

    QString path_;
    std::shared_ptr<const TParadoxFields> fields_;
    int codePage_ = 0;
    TRows records_;
};

// Checks a value against its field: type, range, and for a text its CP866
// form and byte length. Returns the refusal text, or an empty text.
QString CheckParadoxValue(const TParadoxField& field, const TParadoxValue& value);
