#include "ParadoxTable.h"

#include "Cp866.h"
#include "ParadoxHeader.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

// pxlib's header declares no C linkage of its own.
extern "C" {
#include <paradox.h>
}

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

[[noreturn]] void Fail(const QString& text) { throw EParadoxError(Utf8(text)); }

// ---- the advisory lock ------------------------------------------------------

// flock on "<table file>.lock": writers hold it exclusively, readers shared.
// A reader that cannot create the side file (a read-only folder) reads
// without it; a writer cannot go on without it.
class TTableLock {
public:
    TTableLock(const QString& tablePath, bool exclusive) {
        QByteArray lockPath = QFile::encodeName(tablePath + QStringLiteral(".lock"));
        fd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            if (exclusive)
                Fail(QStringLiteral("cannot create the lock file of %1").arg(tablePath));
            return;
        }
        // Bounded wait: another writer holds a row update for milliseconds.
        const int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        for (int attempt = 0; ::flock(fd_, operation) != 0; ++attempt) {
            if (attempt >= 250) {
                ::close(fd_);
                Fail(QStringLiteral("%1 stays locked by another writer").arg(tablePath));
            }
            QThread::msleep(20);
        }
    }
    ~TTableLock() {
        if (fd_ >= 0)
            ::close(fd_);  // releases the lock
    }
    TTableLock(const TTableLock&) = delete;
    TTableLock& operator=(const TTableLock&) = delete;

private:
    int fd_ = -1;
};

// ---- one open pxlib document ------------------------------------------------

void CollectError(pxdoc_t*, int level, const char* message, void* data) {
    if (level != PX_Warning)
        *static_cast<std::string*>(data) = message ? message : "";
}

void BootLibrary() {
    static std::once_flag booted;
    std::call_once(booted, [] { PX_boot(); });
}

class TPxDocument {
public:
    TPxDocument() {
        BootLibrary();
        px_ = PX_new3(CollectError, nullptr, nullptr, nullptr, &error_);
        if (!px_)
            Fail(QStringLiteral("pxlib cannot start a document"));
    }
    ~TPxDocument() {
        if (opened_)
            PX_close(px_);
        PX_delete(px_);
        if (fp_)
            std::fclose(fp_);
    }
    TPxDocument(const TPxDocument&) = delete;
    TPxDocument& operator=(const TPxDocument&) = delete;

    void Open(const QString& path, bool forWriting) {
        fp_ = std::fopen(QFile::encodeName(path).constData(), forWriting ? "r+b" : "rb");
        if (!fp_)
            Fail(QStringLiteral("cannot open %1").arg(path));
        Check(PX_open_fp(px_, fp_), path);
        opened_ = true;
    }

    void Create(const QString& path, const QString& tableName, const TParadoxFields& fields, int codePage) {
        // pxlib takes the field array over and frees it with the document,
        // so it must come from the document's own allocator.
        auto* array = static_cast<pxfield_t*>(px_->malloc(px_, sizeof(pxfield_t) * fields.size(), "fields"));
        for (size_t i = 0; i < fields.size(); ++i) {
            array[i].px_fname = PX_strdup(px_, EncodeCp866(fields[i].Name).value().constData());
            array[i].px_ftype = static_cast<char>(fields[i].Type);
            array[i].px_flen = fields[i].Length;
            array[i].px_fdc = 0;
        }
        Check(PX_create_file(px_, array, static_cast<int>(fields.size()), QFile::encodeName(path).constData(),
                             pxfFileTypNonIndexDB),
              path);
        opened_ = true;
        Check(PX_set_value(px_, "codepage", static_cast<float>(codePage)), path);
        Check(PX_set_tablename(px_, EncodeCp866(tableName).value_or("TABLE").constData()), path);
        // 2 KB blocks, the old engine's default; every reader takes them.
        px_->px_head->px_maxtablesize = 2;
    }

    void Check(int result, const QString& what) {
        if (result < 0)
            Fail(QStringLiteral("%1: %2").arg(what, QString::fromStdString(error_)));
    }

    pxdoc_t* Px() { return px_; }

    TParadoxFields Fields() {
        TParadoxFields fields;
        int count = PX_get_num_fields(px_);
        pxfield_t* array = PX_get_fields(px_);
        for (int i = 0; i < count && array; ++i)
            fields.push_back({DecodeCp866(QByteArray(array[i].px_fname)), static_cast<uint8_t>(array[i].px_ftype),
                              array[i].px_flen});
        return fields;
    }

    // The leading fields that form a keyed table's primary key; pxlib does
    // not maintain the key's index file, so they must not change in place.
    int KeyFieldCount() {
        const pxhead_t* head = px_->px_head;
        return head && head->px_filetype == pxfFileTypIndexDB ? head->px_primarykeyfields : 0;
    }

    int CodePage() {
        float codePage = 0;
        return PX_get_value(px_, "codepage", &codePage) < 0 ? 0 : static_cast<int>(codePage);
    }

private:
    pxdoc_t* px_ = nullptr;
    FILE* fp_ = nullptr;
    bool opened_ = false;
    std::string error_;
};

// ---- values between pxlib and the program -----------------------------------

bool IsWholeNumberType(uint8_t type) {
    return type == pftShort || type == pftLong || type == pftAutoInc || type == pftDate || type == pftTime;
}

bool IsFloatType(uint8_t type) { return type == pftNumber || type == pftCurrency || type == pftTimestamp; }

TParadoxValue FromPx(const pxval_t* value, const TParadoxField& field) {
    if (!value || value->isnull)
        return std::monostate{};
    if (field.Type == pftAlpha) {
        const char* text = value->value.str.val;
        if (!text)
            return std::monostate{};
        return DecodeCp866(QByteArray(text, static_cast<qsizetype>(strnlen(text, static_cast<size_t>(field.Length)))));
    }
    if (field.Type == pftLogical)
        return value->value.lval != 0;
    if (IsWholeNumberType(field.Type))
        return static_cast<int64_t>(value->value.lval);
    if (IsFloatType(field.Type))
        return value->value.dval;
    return std::monostate{};  // memo, graphic and other kinds are not used here
}

// pxlib hands these kinds over as allocated byte strings.
bool HoldsByteString(uint8_t type) {
    switch (type) {
    case pxfAlpha:
    case pxfMemoBLOb:
    case pxfBLOb:
    case pxfFmtMemoBLOb:
    case pxfOLE:
    case pxfGraphic:
    case pxfBCD:
    case pxfBytes: return true;
    default: return false;
    }
}

void FreeRetrieved(pxdoc_t* px, pxval_t** values, size_t count, const TParadoxFields& fields) {
    for (size_t i = 0; i < count; ++i) {
        if (!values[i])
            continue;
        if (HoldsByteString(fields[i].Type) && values[i]->value.str.val)
            px->free(px, values[i]->value.str.val);
        px->free(px, values[i]);
    }
    px->free(px, values);
}

// Values for PX_insert_record / PX_update_record, freed with the document's
// allocator on destruction. Texts are already checked and encoded.
class TPxRow {
public:
    TPxRow(pxdoc_t* px, const TParadoxFields& fields, const std::vector<TParadoxValue>& values) : px_(px) {
        values_.resize(fields.size(), nullptr);
        for (size_t i = 0; i < fields.size(); ++i)
            values_[i] = Make(fields[i], values[i]);
    }
    ~TPxRow() {
        for (pxval_t* value : values_) {
            if (value && value->value.str.val && value->type == pftAlpha)
                px_->free(px_, value->value.str.val);
            px_->free(px_, value);
        }
    }
    TPxRow(const TPxRow&) = delete;
    TPxRow& operator=(const TPxRow&) = delete;

    pxval_t** Data() { return values_.data(); }

private:
    pxval_t* Make(const TParadoxField& field, const TParadoxValue& value) {
        auto* px = static_cast<pxval_t*>(px_->malloc(px_, sizeof(pxval_t), "value"));
        std::memset(px, 0, sizeof(pxval_t));
        px->type = field.Type;
        px->isnull = std::holds_alternative<std::monostate>(value) ? 1 : 0;
        if (px->isnull)
            return px;
        if (auto* text = std::get_if<QString>(&value)) {
            QByteArray bytes = EncodeCp866(*text).value();
            px->value.str.val = static_cast<char*>(px_->malloc(px_, static_cast<size_t>(bytes.size()) + 1, "text"));
            std::memcpy(px->value.str.val, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
            px->value.str.len = static_cast<int>(bytes.size());
        } else if (auto* flag = std::get_if<bool>(&value)) {
            px->value.lval = *flag ? 1 : 0;
        } else if (auto* whole = std::get_if<int64_t>(&value)) {
            if (IsFloatType(field.Type))
                px->value.dval = static_cast<double>(*whole);
            else
                px->value.lval = static_cast<long>(*whole);
        } else {
            px->value.dval = std::get<double>(value);
        }
        return px;
    }

    pxdoc_t* px_;
    std::vector<pxval_t*> values_;
};

TParadoxTable::TRows ReadRows(TPxDocument& doc, const std::shared_ptr<const TParadoxFields>& fields) {
    TParadoxTable::TRows rows;
    int count = PX_get_num_records(doc.Px());
    for (int recordNo = 0; recordNo < count; ++recordNo) {
        pxval_t** values = PX_retrieve_record(doc.Px(), recordNo);
        if (!values)
            doc.Check(-1, QStringLiteral("row %1").arg(recordNo));
        TParadoxRecord row(fields, recordNo);
        for (size_t i = 0; i < fields->size(); ++i)
            row.SetAt(i, FromPx(values[i], (*fields)[i]));
        FreeRetrieved(doc.Px(), values, fields->size(), *fields);
        rows.push_back(std::move(row));
    }
    return rows;
}

void CheckRow(const TParadoxFields& fields, const std::vector<TParadoxValue>& values) {
    for (size_t i = 0; i < fields.size(); ++i) {
        QString refusal = CheckParadoxValue(fields[i], values[i]);
        if (!refusal.isEmpty())
            Fail(refusal);
    }
}

QString FieldTypeMismatch(const TParadoxField& field) {
    return QStringLiteral("field %1 does not take a value of this kind").arg(field.Name);
}

}  // namespace

// ---- TParadoxRecord ---------------------------------------------------------

TParadoxRecord::TParadoxRecord(std::shared_ptr<const TParadoxFields> fields, int recordNo)
    : fields_(std::move(fields)), recordNo_(recordNo), values_(fields_->size()) {}

size_t TParadoxRecord::FieldIndex(QStringView name) const {
    for (size_t i = 0; i < fields_->size(); ++i)
        if ((*fields_)[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    Fail(QStringLiteral("the table has no field %1").arg(name));
}

const TParadoxValue& TParadoxRecord::Value(QStringView name) const { return values_[FieldIndex(name)]; }

bool TParadoxRecord::IsNull(QStringView name) const { return std::holds_alternative<std::monostate>(Value(name)); }

QString TParadoxRecord::Text(QStringView name) const {
    const TParadoxValue& value = Value(name);
    if (auto* text = std::get_if<QString>(&value))
        return *text;
    if (auto* whole = std::get_if<int64_t>(&value))
        return QString::number(*whole);
    if (auto* number = std::get_if<double>(&value))
        return QString::number(*number);
    if (auto* flag = std::get_if<bool>(&value))
        return *flag ? QStringLiteral("True") : QStringLiteral("False");
    return {};
}

int64_t TParadoxRecord::Integer(QStringView name) const {
    const TParadoxValue& value = Value(name);
    if (auto* whole = std::get_if<int64_t>(&value))
        return *whole;
    if (auto* flag = std::get_if<bool>(&value))
        return *flag ? 1 : 0;
    if (auto* number = std::get_if<double>(&value))
        return std::isfinite(*number) ? static_cast<int64_t>(std::llround(*number)) : 0;
    if (auto* text = std::get_if<QString>(&value))
        Fail(QStringLiteral("field %1 holds a text, not a number: %2").arg(name, *text));
    return 0;
}

bool TParadoxRecord::Boolean(QStringView name) const { return Integer(name) != 0; }

void TParadoxRecord::Set(QStringView name, TParadoxValue value) { values_[FieldIndex(name)] = std::move(value); }

// ---- TParadoxTable ----------------------------------------------------------

QString CheckParadoxValue(const TParadoxField& field, const TParadoxValue& value) {
    if (std::holds_alternative<std::monostate>(value))
        return {};
    if (field.Type == pftAlpha) {
        auto* text = std::get_if<QString>(&value);
        if (!text)
            return FieldTypeMismatch(field);
        auto bytes = EncodeCp866(*text);
        if (!bytes)
            return QStringLiteral("the text for field %1 has characters outside code page 866").arg(field.Name);
        if (bytes->size() > field.Length)
            return QStringLiteral("the text for field %1 is %2 bytes long; the field holds %3")
                .arg(field.Name)
                .arg(bytes->size())
                .arg(field.Length);
        if (bytes->contains('\0'))
            return QStringLiteral("the text for field %1 holds a NUL character").arg(field.Name);
        return {};
    }
    if (field.Type == pftLogical)
        return std::holds_alternative<bool>(value) ? QString() : FieldTypeMismatch(field);
    if (IsFloatType(field.Type))
        return std::holds_alternative<double>(value) || std::holds_alternative<int64_t>(value)
                   ? QString()
                   : FieldTypeMismatch(field);
    auto* whole = std::get_if<int64_t>(&value);
    if (!whole || !IsWholeNumberType(field.Type))
        return FieldTypeMismatch(field);
    // The most negative value of each width marks null in the file.
    const int64_t limit =
        field.Type == pftShort ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
    if (*whole > limit || *whole < -limit)
        return QStringLiteral("%1 does not fit into field %2").arg(*whole).arg(field.Name);
    return {};
}

TParadoxTable TParadoxTable::Open(const QString& path) {
    TTableLock lock(path, false);
    CheckParadoxFile(path);
    TPxDocument doc;
    doc.Open(path, false);
    TParadoxTable table;
    table.path_ = path;
    table.fields_ = std::make_shared<const TParadoxFields>(doc.Fields());
    table.codePage_ = doc.CodePage();
    table.records_ = ReadRows(doc, table.fields_);
    return table;
}

void TParadoxTable::Create(const QString& path, const TParadoxFields& fields,
                           const std::vector<std::vector<TParadoxValue>>& rows, int codePage) {
    for (const auto& field : fields)
        if (!EncodeCp866(field.Name))
            Fail(QStringLiteral("the field name %1 has characters outside code page 866").arg(field.Name));
    for (const auto& row : rows) {
        if (row.size() != fields.size())
            Fail(
                QStringLiteral("a row of %1 has %2 values for %3 fields").arg(path).arg(row.size()).arg(fields.size()));
        CheckRow(fields, row);
    }
    TTableLock lock(path, true);
    // Built beside the file and renamed over it, so readers never see a
    // half-made table.
    QString building = path + QStringLiteral(".new");
    try {
        TPxDocument doc;
        doc.Create(building, QFileInfo(path).fileName(), fields, codePage);
        for (const auto& row : rows) {
            TPxRow values(doc.Px(), fields, row);
            doc.Check(PX_insert_record(doc.Px(), values.Data()), building);
        }
    } catch (const EParadoxError&) {
        QFile::remove(building);
        throw;
    }
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0)
        Fail(QStringLiteral("cannot put the new table in place of %1").arg(path));
}

int TParadoxTable::Edit(const QString& path, const TEditor& editor) {
    TTableLock lock(path, true);
    CheckParadoxFile(path);
    TPxDocument doc;
    doc.Open(path, true);
    auto fields = std::make_shared<const TParadoxFields>(doc.Fields());
    TRows before = ReadRows(doc, fields);
    TRows after = before;
    editor(after);
    if (after.size() != before.size())
        Fail(QStringLiteral("rows of %1 cannot be added or removed in place").arg(path));
    const size_t keyFields = static_cast<size_t>(std::max(doc.KeyFieldCount(), 0));
    std::vector<size_t> changed;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i].RecordNo() != before[i].RecordNo())
            Fail(QStringLiteral("rows of %1 cannot be moved in place").arg(path));
        if (after[i].Values() == before[i].Values())
            continue;
        for (size_t k = 0; k < keyFields && k < fields->size(); ++k)
            if (after[i].Values()[k] != before[i].Values()[k])
                Fail(QStringLiteral("the key field %1 of %2 cannot change in place").arg((*fields)[k].Name, path));
        CheckRow(*fields, after[i].Values());
        changed.push_back(i);
    }
    for (size_t i : changed) {
        TPxRow values(doc.Px(), *fields, after[i].Values());
        doc.Check(PX_update_record(doc.Px(), values.Data(), after[i].RecordNo()), path);
    }
    return static_cast<int>(changed.size());
}

const TParadoxRecord* TParadoxTable::FindFirst(const std::function<bool(const TParadoxRecord&)>& accept) const {
    for (const auto& record : records_)
        if (accept(record))
            return &record;
    return nullptr;
}
