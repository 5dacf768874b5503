/*
 * Reads, edits and rewrites Paradox tables through pxlib, turning rows into TParadoxRecord values
 * and back. Open and Edit take the advisory lock, check the file's structure and read every row
 * over a regular-file stream; Edit then writes back only the rows that changed, in place. AddRow,
 * DeleteRows and Create instead build a whole new table in a memory buffer, behind pxlib's stream
 * callbacks, with a primary index for a keyed table, and rename the copies over the originals.
 * Each value is a TParadoxValue variant, checked by CheckParadoxValue and encoded in code page 866
 * before any write.
 */
#include "ParadoxTable.h"

#include "Cp866.h"
#include "ParadoxHeader.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

// pxlib's header declares no C linkage of its own.
extern "C" {
#include <paradox.h>
}

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

namespace {

// EParadoxError carries a std::string, and toStdString gives UTF-8.
std::string Utf8(const QString& text) { return text.toStdString(); }

// Every refusal in this file goes through here, so callers catch one exception type.
[[noreturn]] void Fail(const QString& text) { throw EParadoxError(Utf8(text)); }

// ---- the advisory lock ------------------------------------------------------

// flock on "<table file>.lock": writers hold it exclusively, readers shared.
// A reader that cannot create the side file (a read-only folder) reads
// without it; a writer cannot go on without it.
class TTableLock {
public:
    // O_CREAT makes a missing side file, with mode 0666 filtered by the umask; O_CLOEXEC keeps the
    // descriptor, and so the lock, out of programs this process executes.
    TTableLock(const QString& tablePath, bool exclusive) {
        QByteArray lockPath = QFile::encodeName(tablePath + QStringLiteral(".lock"));
        fd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            // A reader goes on unlocked with fd_ left at -1; a writer throws.
            if (exclusive)
                Fail(QStringLiteral("cannot create the lock file of %1").arg(tablePath));
            return;
        }
        // Bounded wait: another writer holds a row update for milliseconds.
        const int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        // With LOCK_NB, flock fails at once while the lock is held, so the loop polls: 250 waits
        // of 20 ms, about five seconds in all, before it gives up.
        for (int attempt = 0; ::flock(fd_, operation) != 0; ++attempt) {
            // The descriptor is closed before throwing, because a constructor that throws never
            // gets its destructor run.
            if (attempt >= 250) {
                ::close(fd_);
                Fail(QStringLiteral("%1 stays locked by another writer").arg(tablePath));
            }
            QThread::msleep(20);
        }
    }
    // Closing the descriptor releases the flock, so the lock lasts exactly as long as this object;
    // the side file stays on disk.
    ~TTableLock() {
        if (fd_ >= 0)
            ::close(fd_);  // releases the lock
    }
    // Copies are refused, since two objects would close one descriptor.
    TTableLock(const TTableLock&) = delete;
    TTableLock& operator=(const TTableLock&) = delete;

private:
    // -1 while no lock is held, which is the case of a reader without a side file.
    int fd_ = -1;
};

// ---- one open pxlib document ------------------------------------------------

// What pxlib hands back to our callbacks: the last error, and a table being
// built in memory.
struct TDocumentState {
    // Last error or fatal message pxlib reported, with warnings dropped; Check reads it when a
    // call returns a negative result.
    std::string Error;
    // Fixed capacity for a table built in memory; writes and seeks can never pass its size, and it
    // is never grown.
    QByteArray Memory;
    // Offset of the memory stream, moved by reads, writes and seeks.
    qint64 Position = 0;
    qint64 Extent = 0;  // bytes written so far
};

// The state comes back through the error handler's user pointer, which the TPxDocument constructor
// sets to its own state_, so the handler and the four stream callbacks all share it.
TDocumentState& StateOf(pxdoc_t* px) { return *static_cast<TDocumentState*>(px->errorhandler_user_data); }

// Installed as pxlib's error handler; it keeps only the latest message that is not a warning and
// overwrites any earlier one.
void CollectError(pxdoc_t*, int level, const char* message, void* data) {
    if (level != PX_Warning)
        static_cast<TDocumentState*>(data)->Error = message ? message : "";
}

// The stream of a table built in memory.
size_t MemoryRead(pxdoc_t* px, pxstream_t*, size_t count, void* buffer) {
    // Copies at most what lies between Position and Extent: with Extent 4096, Position 4000 and
    // count 200 it gives 96 bytes, and a read at or past Extent gives 0.
    TDocumentState& state = StateOf(px);
    // Clamped at 0, because a seek may leave Position past Extent (seeks are bounded by the
    // capacity, not by Extent).
    const qint64 available = std::max<qint64>(state.Extent - state.Position, 0);
    const size_t copied = std::min<size_t>(count, static_cast<size_t>(available));
    std::memcpy(buffer, state.Memory.constData() + state.Position, copied);
    state.Position += static_cast<qint64>(copied);
    return copied;
}

// All or nothing: a write that would run past the capacity stores nothing and returns 0.
size_t MemoryWrite(pxdoc_t* px, pxstream_t*, size_t count, void* buffer) {
    TDocumentState& state = StateOf(px);
    if (state.Position + static_cast<qint64>(count) > state.Memory.size())
        return 0;
    std::memcpy(state.Memory.data() + state.Position, buffer, count);
    state.Position += static_cast<qint64>(count);
    // Extent only grows, so rewriting the header near the start keeps the table's end where it
    // was.
    state.Extent = std::max(state.Extent, state.Position);
    return count;
}

// SEEK_CUR counts from Position, SEEK_END from Extent, anything else from 0; a target below 0 or
// past the capacity returns -1 and leaves Position alone. With Extent 8192, SEEK_END and offset
// -10 move to 8182.
int MemorySeek(pxdoc_t* px, pxstream_t*, long offset, int whence) {
    TDocumentState& state = StateOf(px);
    const qint64 base = whence == SEEK_CUR ? state.Position : whence == SEEK_END ? state.Extent : 0;
    if (base + offset < 0 || base + offset > state.Memory.size())
        return -1;
    state.Position = base + offset;
    return 0;
}

// Position never exceeds the capacity, so it fits into long.
long MemoryTell(pxdoc_t* px, pxstream_t*) { return static_cast<long>(StateOf(px).Position); }

// PX_boot runs once per process however many documents are made; call_once makes concurrent first
// callers wait until it is done.
void BootLibrary() {
    static std::once_flag booted;
    std::call_once(booted, [] { PX_boot(); });
}

// Owns one pxlib document and the C stream under it; opened_ says whether PX_close is still due.
// Open reads an existing file, Create builds a table in memory, and TakeMemory ends that build.
class TPxDocument {
public:
    TPxDocument() {
        BootLibrary();
        // state_ becomes the handler's user data, which CollectError and StateOf rely on for the
        // document's whole life.
        px_ = PX_new3(CollectError, nullptr, nullptr, nullptr, &state_);
        if (!px_)
            Fail(QStringLiteral("pxlib cannot start a document"));
    }
    // The document is closed, then deleted, and the stream it used is closed last.
    ~TPxDocument() {
        if (opened_)
            PX_close(px_);
        PX_delete(px_);
        if (fp_)
            std::fclose(fp_);
    }
    TPxDocument(const TPxDocument&) = delete;
    TPxDocument& operator=(const TPxDocument&) = delete;

    // pxlib reads through a stream: it gets one over a descriptor that was
    // checked to be a regular file, so nothing else under the table's name
    // (a FIFO, a device) can hold or feed it.
    void Open(const QString& path, bool forWriting) {
        using M = TRegularFile::TMode;
        // The open is bounded by the station-table size limit, and its mode follows forWriting; a
        // refusal's problem becomes the message.
        TRegularFile file = TRegularFile::Open(path, kLargestStationTable, forWriting ? M::ReadWrite : M::Read);
        if (!file.IsOpen())
            Fail(FileReadRefusalText(path, file.Problem()));
        // "r+b" lets PX_update_record rewrite rows in place without truncating the file.
        fp_ = ::fdopen(file.Descriptor(), forWriting ? "r+b" : "rb");
        if (!fp_)
            Fail(QStringLiteral("cannot open %1: %2").arg(path, qt_error_string(errno)));
        file.Release();  // closed with the stream
        // opened_ is set only after PX_open_fp succeeds, so after a failed open the destructor
        // deletes the document without closing it.
        Check(PX_open_fp(px_, fp_), path);
        opened_ = true;
    }

    // Rows changed in place are in the file only once the stream's buffer
    // is; a table that lost them must not count as written.
    void Flush(const QString& path) {
        // A failing fflush throws, so Edit never reports rows as written that the file does not
        // hold.
        if (fp_ && std::fflush(fp_) != 0)
            Fail(QStringLiteral("cannot write %1: %2").arg(path, qt_error_string(errno)));
    }

    // A new table built in memory of the given capacity (TakeMemory hands
    // the file's bytes over): pxlib writes its header byte by byte and again
    // after every row, which through a file costs a call and a seek per byte.
    // The path names the table in messages.
    void Create(const QString& path, const QString& tableName, const TParadoxFields& fields, int codePage, int fileType,
                qsizetype capacity) {
        // pxlib takes the field array over and frees it with the document,
        // so it must come from the document's own allocator.
        auto* array = static_cast<pxfield_t*>(px_->malloc(px_, sizeof(pxfield_t) * fields.size(), "fields"));
        // Each name is encoded and then duplicated with PX_strdup, so the document's allocator
        // owns it as well; the precondition is that every name encodes in code page 866.
        for (size_t i = 0; i < fields.size(); ++i) {
            array[i].px_fname = PX_strdup(px_, EncodeCp866(fields[i].Name).value().constData());
            array[i].px_ftype = static_cast<char>(fields[i].Type);
            array[i].px_flen = fields[i].Length;
            // No decimal count is stored for any field.
            array[i].px_fdc = 0;
        }
        // pxlib creates through a file: a scratch one, whose first bytes are
        // taken over; from then on the stream is ours.
        fp_ = std::tmpfile();
        if (!fp_)
            Fail(QStringLiteral("no scratch file to build %1 with").arg(path));
        // The whole capacity is allocated up front and zero-filled; MemoryWrite never enlarges it.
        state_.Memory = QByteArray(capacity, '\0');
        Check(PX_create_fp(px_, array, static_cast<int>(fields.size()), fp_, fileType), path);
        opened_ = true;
        // The scratch file is flushed and rewound, and what PX_create_fp wrote is read back;
        // Extent becomes its length, at most the capacity.
        std::fflush(fp_);
        std::rewind(fp_);
        state_.Extent = static_cast<qint64>(std::fread(state_.Memory.data(), 1, size_t(capacity), fp_));
        // Position stands at the end, as a file stream would after the write.
        state_.Position = state_.Extent;
        // From here on, pxlib's reads, writes, seeks and tells go to the buffer; the scratch file
        // stays open in fp_ until the destructor closes it.
        pxstream_t* stream = px_->px_stream;
        stream->read = MemoryRead;
        stream->write = MemoryWrite;
        stream->seek = MemorySeek;
        stream->tell = MemoryTell;
        // These come after the stream swap, so any header bytes they rewrite land in the memory
        // copy.
        Check(PX_set_value(px_, "codepage", static_cast<float>(codePage)), path);
        Check(PX_set_tablename(px_, EncodeCp866(tableName).value_or("TABLE").constData()), path);
        // 2 KB blocks, the old engine's default; every reader takes them.
        px_->px_head->px_maxtablesize = 2;
    }

    // A negative pxlib result becomes EParadoxError with the stored message; zero and positive
    // results pass.
    void Check(int result, const QString& what) {
        if (result < 0)
            Fail(QStringLiteral("%1: %2").arg(what, QString::fromStdString(state_.Error)));
    }

    // The raw document, for the PX_ calls made outside this class.
    pxdoc_t* Px() { return px_; }

    // The bytes of a table built in memory, its header and its blocks.
    QByteArray TakeMemory() {
        // The size is the header plus px_fileblocks blocks of px_maxtablesize kilobytes, read
        // before PX_close: a 2048-byte header and 3 blocks of 2 KB give 8192 bytes.
        const pxhead_t& head = *px_->px_head;
        const qsizetype size = head.px_headersize + qsizetype(head.px_fileblocks) * head.px_maxtablesize * 0x400;
        PX_close(px_);
        // The document is closed here, so the destructor must not close it again; TakeMemory only
        // makes sense after Create.
        opened_ = false;
        // Any size beyond Extent would include bytes that were never written, so it is refused.
        if (size > state_.Extent)
            Fail(QStringLiteral("the table outgrew the memory it was built in"));
        return state_.Memory.left(size);
    }

    // Names are decoded from code page 866; a null field array gives no fields.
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
        // Only a file of the indexed data type reports key fields; any other type counts 0.
        const pxhead_t* head = px_->px_head;
        return head && head->px_filetype == pxfFileTypIndexDB ? head->px_primarykeyfields : 0;
    }

    int CodePage() {
        float codePage = 0;
        // 0 when pxlib cannot report a code page.
        return PX_get_value(px_, "codepage", &codePage) < 0 ? 0 : static_cast<int>(codePage);
    }

    // Valid only while a document is opened or created.
    pxhead_t& Head() { return *px_->px_head; }

private:
    pxdoc_t* px_ = nullptr;
    FILE* fp_ = nullptr;
    bool opened_ = false;
    TDocumentState state_;
};

// ---- values between pxlib and the program -----------------------------------

bool IsWholeNumberType(uint8_t type) {
    // Kinds carried as int64_t; date and time pass through as their stored numbers.
    return type == pftShort || type == pftLong || type == pftAutoInc || type == pftDate || type == pftTime;
}

// Kinds carried as double.
bool IsFloatType(uint8_t type) { return type == pftNumber || type == pftCurrency || type == pftTimestamp; }

TParadoxValue FromPx(const pxval_t* value, const TParadoxField& field) {
    // A missing value or one that pxlib marks null becomes monostate.
    if (!value || value->isnull)
        return std::monostate{};
    if (field.Type == pftAlpha) {
        const char* text = value->value.str.val;
        if (!text)
            return std::monostate{};
        // The text ends at the first NUL or at the field length, whichever comes first, so a text
        // that fills the field with no terminator is not over-read: a field of 8 holding "ABC" and
        // zeros gives 3 bytes.
        return DecodeCp866(QByteArray(text, static_cast<qsizetype>(strnlen(text, static_cast<size_t>(field.Length)))));
    }
    // Any nonzero byte counts as true.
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
    // These retrieved values own a str.val buffer, which FreeRetrieved frees along with the value.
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

// Frees each value's string, then the value, then the array, all with the document's allocator;
// null entries are skipped. fields must be the ones the values were retrieved with.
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
    // values needs one entry per field; each entry becomes an allocated pxval_t of its field's
    // type.
    TPxRow(pxdoc_t* px, const TParadoxFields& fields, const std::vector<TParadoxValue>& values) : px_(px) {
        values_.resize(fields.size(), nullptr);
        for (size_t i = 0; i < fields.size(); ++i)
            values_[i] = Make(fields[i], values[i]);
    }
    // Make allocates str.val only for text, and a checked row holds text only in alpha fields, so
    // the type test frees exactly what was allocated.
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
    // The memset zeroes the union, so a null value carries no stray number or pointer.
    pxval_t* Make(const TParadoxField& field, const TParadoxValue& value) {
        auto* px = static_cast<pxval_t*>(px_->malloc(px_, sizeof(pxval_t), "value"));
        std::memset(px, 0, sizeof(pxval_t));
        px->type = field.Type;
        px->isnull = std::holds_alternative<std::monostate>(value) ? 1 : 0;
        if (px->isnull)
            return px;
        if (auto* text = std::get_if<QString>(&value)) {
            QByteArray bytes = EncodeCp866(*text).value();
            // Copies the encoded bytes plus the NUL that QByteArray keeps after its data; len
            // counts the bytes without the NUL.
            px->value.str.val = static_cast<char*>(px_->malloc(px_, static_cast<size_t>(bytes.size()) + 1, "text"));
            std::memcpy(px->value.str.val, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
            px->value.str.len = static_cast<int>(bytes.size());
        } else if (auto* flag = std::get_if<bool>(&value)) {
            px->value.lval = *flag ? 1 : 0;
        } else if (auto* whole = std::get_if<int64_t>(&value)) {
            // A whole number for a float field is stored as a double, so 3 becomes 3.0.
            if (IsFloatType(field.Type))
                px->value.dval = static_cast<double>(*whole);
            else
                px->value.lval = static_cast<long>(*whole);
        } else {
            // The only alternative left is double; checked rows hold nothing else here.
            px->value.dval = std::get<double>(value);
        }
        return px;
    }

    pxdoc_t* px_;
    std::vector<pxval_t*> values_;
};

// A row in the file's record layout; a null field stays all zero bytes.
// Texts are already checked, so they encode and fit.
void EncodeRecord(pxdoc_t* px, const TParadoxFields& fields, const std::vector<TParadoxValue>& values,
                  std::vector<char>& record) {
    // Zero-filled first, so null fields and the unused tail of short texts are zero bytes.
    std::fill(record.begin(), record.end(), 0);
    char* at = record.data();
    // at advances by each field's Length, so offsets are the running sum: fields of 10, 4 and 8
    // bytes start at 0, 10 and 14. The record must be as long as all the fields together.
    for (size_t i = 0; i < fields.size(); at += fields[i].Length, ++i) {
        const TParadoxValue& value = values[i];
        const int length = fields[i].Length;
        if (std::holds_alternative<std::monostate>(value))
            continue;
        if (const auto* text = std::get_if<QString>(&value)) {
            QByteArray bytes = EncodeCp866(*text).value();
            PX_put_data_alpha(px, at, length, bytes.data());
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            // A logical is written as one byte, 1 or 0.
            PX_put_data_byte(px, at, length, *flag ? 1 : 0);
        } else if (IsFloatType(fields[i].Type)) {
            const auto* whole = std::get_if<int64_t>(&value);
            PX_put_data_double(px, at, length, whole ? static_cast<double>(*whole) : std::get<double>(value));
        } else if (fields[i].Type == pftShort) {
            // CheckParadoxValue has bounded short values to ±32767, so the narrowing keeps the
            // number.
            PX_put_data_short(px, at, length, static_cast<short>(std::get<int64_t>(value)));
        } else {
            // Long, autoincrement, date and time fields are written as 32-bit values, bounded the
            // same way.
            PX_put_data_long(px, at, length, static_cast<int>(std::get<int64_t>(value)));
        }
    }
}

// Retrieves records 0 up to count minus 1; each row keeps its record number, which Edit uses to
// update the same record, and all rows share one fields pointer.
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
        // Freed straight after conversion, since FromPx copies every value out into the variant.
        FreeRetrieved(doc.Px(), values, fields->size(), *fields);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Throws the first refusal; values needs at least one entry per field.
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

// The first name that matches ignoring case wins; an unknown name throws.
size_t TParadoxRecord::FieldIndex(QStringView name) const {
    for (size_t i = 0; i < fields_->size(); ++i)
        if ((*fields_)[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    Fail(QStringLiteral("the table has no field %1").arg(name));
}

const TParadoxValue& TParadoxRecord::Value(QStringView name) const { return values_[FieldIndex(name)]; }

bool TParadoxRecord::IsNull(QStringView name) const { return std::holds_alternative<std::monostate>(Value(name)); }

// Numbers are rendered as text, a logical as "True" or "False", and null as an empty string.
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

// Null gives 0 and text throws; a double is rounded to the nearest whole number with halves away
// from zero, so 2.5 gives 3 and -2.5 gives -3, while infinity or NaN gives 0.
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

// Any nonzero whole number or rounded number is true.
bool TParadoxRecord::Boolean(QStringView name) const { return Integer(name) != 0; }

void TParadoxRecord::Set(QStringView name, TParadoxValue value) { values_[FieldIndex(name)] = std::move(value); }

// ---- TParadoxTable ----------------------------------------------------------

QString CheckParadoxValue(const TParadoxField& field, const TParadoxValue& value) {
    // Null fits every field.
    if (std::holds_alternative<std::monostate>(value))
        return {};
    if (field.Type == pftAlpha) {
        auto* text = std::get_if<QString>(&value);
        if (!text)
            return FieldTypeMismatch(field);
        auto bytes = EncodeCp866(*text);
        if (!bytes)
            return QStringLiteral("the text for field %1 has characters outside code page 866").arg(field.Name);
        // The limit counts encoded bytes; a text of exactly Length bytes fits without a
        // terminator, and FromPx reads it back whole.
        if (bytes->size() > field.Length)
            return QStringLiteral("the text for field %1 is %2 bytes long; the field holds %3")
                .arg(field.Name)
                .arg(bytes->size())
                .arg(field.Length);
        // A NUL inside the text is refused, since reading stops at the first NUL and would cut the
        // text short.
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
    // Any field kind not handled above takes only whole numbers, and only if it is one of the
    // whole-number kinds.
    auto* whole = std::get_if<int64_t>(&value);
    if (!whole || !IsWholeNumberType(field.Type))
        return FieldTypeMismatch(field);
    // The most negative value of each width marks null in the file.
    const int64_t limit =
        field.Type == pftShort ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
    // The range is symmetric: a short field takes -32767 to 32767, and -32768 is refused because
    // it marks null.
    if (*whole > limit || *whole < -limit)
        return QStringLiteral("%1 does not fit into field %2").arg(*whole).arg(field.Name);
    return {};
}

// The shared lock comes first, so no writer changes the file between the structure check and the
// reading. Locals are destroyed in reverse order, so the document is closed before the lock is
// released.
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

// The editor gets a copy of the rows, and that copy is compared row by row with the rows as read;
// rows cannot be added, removed, moved or re-keyed in place.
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
    // A negative key count is taken as 0.
    const size_t keyFields = static_cast<size_t>(std::max(doc.KeyFieldCount(), 0));
    std::vector<size_t> changed;
    for (size_t i = 0; i < after.size(); ++i) {
        // Each row must keep its position and its record number, since the update addresses the
        // record by number.
        if (after[i].RecordNo() != before[i].RecordNo())
            Fail(QStringLiteral("rows of %1 cannot be moved in place").arg(path));
        // Unchanged rows are not written at all.
        if (after[i].Values() == before[i].Values())
            continue;
        for (size_t k = 0; k < keyFields && k < fields->size(); ++k)
            if (after[i].Values()[k] != before[i].Values()[k])
                Fail(QStringLiteral("the key field %1 of %2 cannot change in place").arg((*fields)[k].Name, path));
        // Every changed row is checked before the first write, so a refusal in any row leaves the
        // file as it was.
        CheckRow(*fields, after[i].Values());
        changed.push_back(i);
    }
    for (size_t i : changed) {
        TPxRow values(doc.Px(), *fields, after[i].Values());
        doc.Check(PX_update_record(doc.Px(), values.Data(), after[i].RecordNo()), path);
    }
    // Flushed while the exclusive lock is still held; the document closes the stream as it goes.
    doc.Flush(path);
    // Returns the number of rows written.
    return static_cast<int>(changed.size());
}

// The pointer points into records_ and stays valid only while the table is alive and unchanged.
const TParadoxRecord* TParadoxTable::FindFirst(const std::function<bool(const TParadoxRecord&)>& accept) const {
    for (const auto& record : records_)
        if (accept(record))
            return &record;
    return nullptr;
}

// ---- adding and deleting rows through a copy ------------------------------------

namespace {

// The header facts a rewritten copy keeps.
struct TTableShape {
    TParadoxFields Fields;
    int FileType = pxfFileTypNonIndexDB;
    int CodePage = 0;
    QString TableName;
    // Also the unit px_maxtablesize uses in the header.
    int BlockSize = 2;  // in kilobytes
    int KeyFields = 0;
    // The header's autoincrement counter, carried into the copy.
    int64_t AutoIncrement = 0;
};

// Kinds that FromPx and EncodeRecord convert both ways; a field of any other kind would lose its
// values in a copy.
bool CarriedType(uint8_t type) {
    return type == pftAlpha || type == pftLogical || IsWholeNumberType(type) || IsFloatType(type);
}

// The index files beside a table: "<name>.PX" is the primary one, "<name>.Xnn",
// "<name>.Ynn", "<name>.XGn" and "<name>.YGn" are secondary ones.
struct TIndexFiles {
    // Full path, keeping the name as it stands on disk.
    QString Primary;  // empty when there is none
    // File names only, used for the refusal message.
    QStringList Secondary;
};

// Scans the table's folder for files with the same complete base name, ignoring case; the suffix
// pattern takes, for example, X0A, Y1, XG, XG1 and YG12 as secondary indexes.
TIndexFiles IndexFilesOf(const QString& path) {
    const QFileInfo table(path);
    TIndexFiles files;
    const QString base = table.completeBaseName();
    static const QRegularExpression secondary(QStringLiteral("^[XY](G?[0-9A-F]{1,2}|G[0-9A-F]?)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo& other : table.dir().entryInfoList(QDir::Files)) {
        if (other.completeBaseName().compare(base, Qt::CaseInsensitive) != 0)
            continue;
        const QString suffix = other.suffix();
        if (suffix.compare(QStringLiteral("PX"), Qt::CaseInsensitive) == 0)
            files.Primary = other.filePath();
        else if (secondary.match(suffix).hasMatch())
            files.Secondary << other.fileName();
    }
    return files;
}

// An existing primary index keeps its name and case; otherwise the name is the table's base name
// with ".PX" beside the table.
QString PrimaryIndexPath(const QString& path, const TIndexFiles& files) {
    if (!files.Primary.isEmpty())
        return files.Primary;
    const QFileInfo table(path);
    return table.dir().filePath(table.completeBaseName() + QStringLiteral(".PX"));
}

// Refuses fields of kinds that cannot be carried, and key fields that are not whole numbers, since
// OrderByKey compares keys as int64_t.
TTableShape ShapeOf(TPxDocument& doc, const QString& path) {
    TTableShape shape;
    shape.Fields = doc.Fields();
    const pxhead_t& head = doc.Head();
    shape.FileType = head.px_filetype;
    shape.CodePage = doc.CodePage();
    // Without a stored table name, the file name stands in.
    shape.TableName = head.px_tablename ? DecodeCp866(QByteArray(head.px_tablename)) : QFileInfo(path).fileName();
    shape.BlockSize = head.px_maxtablesize;
    shape.KeyFields = head.px_filetype == pxfFileTypIndexDB ? head.px_primarykeyfields : 0;
    shape.AutoIncrement = head.px_autoinc;
    for (const TParadoxField& field : shape.Fields)
        if (!CarriedType(field.Type))
            Fail(QStringLiteral("%1: field %2 is of a kind rows cannot be copied with").arg(path, field.Name));
    for (int k = 0; k < shape.KeyFields && k < static_cast<int>(shape.Fields.size()); ++k)
        if (!IsWholeNumberType(shape.Fields[size_t(k)].Type))
            Fail(QStringLiteral("%1: the key field %2 is not a number").arg(path, shape.Fields[size_t(k)].Name));
    return shape;
}

// A keyed table holds its rows in key order; two rows of one key cannot be.
void OrderByKey(TParadoxTable::TRows& rows, int keyFields, const QString& path) {
    // A table without key fields keeps its rows as they are.
    if (keyFields <= 0)
        return;
    // A key value that is not a whole number, such as null, counts as the smallest int64_t, so
    // those rows sort first.
    const auto key = [keyFields](const TParadoxRecord& row) {
        std::vector<int64_t> values;
        for (int k = 0; k < keyFields; ++k) {
            const auto* whole = std::get_if<int64_t>(&row.Values()[size_t(k)]);
            values.push_back(whole ? *whole : std::numeric_limits<int64_t>::min());
        }
        return values;
    };
    // Each key once; the rows of a table mostly come in order already.
    std::vector<std::pair<std::vector<int64_t>, size_t>> keys;
    for (size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(key(rows[i]), i);
    // Rows already in order are not moved.
    if (!std::is_sorted(keys.begin(), keys.end())) {
        std::sort(keys.begin(), keys.end());
        TParadoxTable::TRows sorted;
        for (const auto& [value, index] : keys)
            sorted.push_back(std::move(rows[index]));
        rows = std::move(sorted);
    }
    // After sorting, equal keys are neighbours: keys (1), (2), (2) fail at the third row.
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].first == keys[i - 1].first)
            Fail(QStringLiteral("%1: two rows would have one key").arg(path));
}

// Room for the table's header and blocks, with blocks to spare.
qsizetype TableBytes(const TTableShape& shape, size_t rows) {
    // The record size is the sum of the field lengths. With 2 KB blocks and 100-byte records,
    // (2048 - 6) / 100 gives 20 per block; 45 rows need 45 / 20 + 2 = 4 blocks, which with 0x10000
    // bytes for the header comes to 65536 + 8192 = 73728.
    int recordSize = 0;
    for (const TParadoxField& field : shape.Fields)
        recordSize += field.Length;
    const qsizetype blockBytes = qsizetype(std::max(shape.BlockSize, 1)) * 0x400;
    const qsizetype perBlock = std::max<qsizetype>((blockBytes - 6) / std::max(recordSize, 1), 1);
    return 0x10000 + (qsizetype(rows) / perBlock + 2) * blockBytes;
}

// A false result from SaveWholeFile throws with the problem text it reports.
void WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QString problem;
    if (!SaveWholeFile(path, bytes, problem))
        Fail(QStringLiteral("cannot write %1: %2").arg(path, problem));
}

// Writes the primary index of the table document into a new file and reads
// it back: its blocks must cover every row of the table.
void WritePrimaryIndex(TPxDocument& table, const TTableShape& shape, const QString& indexPath, int rowCount) {
    {
        // The index document lives in this scope, so it is closed and destroyed before the file is
        // read back.
        TTableShape indexShape;
        // The key fields are followed by a 6-byte alpha standing in for the three short numbers,
        // so TableBytes sizes the index records right; it is dropped again before Create, and the
        // capacity comes from the table's block count.
        indexShape.Fields.assign(shape.Fields.begin(), shape.Fields.begin() + shape.KeyFields);
        // An index record is the key and three short numbers, one per block.
        indexShape.Fields.push_back({QString(), pftAlpha, 6});
        TPxDocument index;
        index.Create(indexPath, shape.TableName, TParadoxFields(indexShape.Fields.begin(), indexShape.Fields.end() - 1),
                     shape.CodePage, pxfFileTypPrimIndex, TableBytes(indexShape, size_t(table.Head().px_fileblocks)));
        index.Check(PX_write_primary_index(table.Px(), index.Px()), indexPath);
        WriteWholeFile(indexPath, index.TakeMemory());
    }
    // Reading the written file back checks it: the row counts of its level-1 entries must add up
    // to the table's rows, so blocks holding 20, 20 and 5 rows must sum to 45.
    TPxDocument check;
    check.Open(indexPath, false);
    check.Check(PX_read_primary_index(check.Px()), indexPath);
    const auto* entries = static_cast<const pxpindex_t*>(check.Px()->px_data);
    int covered = 0;
    for (int i = 0; entries && i < check.Px()->px_datalen; ++i)
        if (entries[i].level == 1)
            covered += entries[i].numrecords;
    if (covered != rowCount)
        Fail(QStringLiteral("%1: the new index covers %2 of %3 rows").arg(indexPath).arg(covered).arg(rowCount));
}

// On POSIX, rename replaces an existing target in one step.
void RenameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        Fail(QStringLiteral("cannot put the new file in place of %1").arg(to));
}

// Builds the table (and for a keyed one its primary index) beside the file
// and renames the copies over the originals; a failure removes the copies.
void WriteTableCopy(const QString& path, const TTableShape& shape, const TParadoxTable::TRows& rows) {
    // The index path is worked out before building, so a keyed table's index replaces any existing
    // .PX file under its present name.
    const QString indexPath = PrimaryIndexPath(path, IndexFilesOf(path));
    const QString building = path + QStringLiteral(".new");
    const QString indexBuilding = indexPath + QStringLiteral(".new");
    try {
        TPxDocument doc;
        // The capacity is sized for the rows to be written.
        doc.Create(building, shape.TableName, shape.Fields, shape.CodePage, shape.FileType,
                   TableBytes(shape, rows.size()));
        if (shape.KeyFields > 0)
            doc.Check(PX_set_value(doc.Px(), "numprimkeys", static_cast<float>(shape.KeyFields)), building);
        doc.Head().px_maxtablesize = shape.BlockSize;  // the original's, not the default
        // The header is written with every row, so the counter goes in first.
        doc.Head().px_autoinc = static_cast<int>(shape.AutoIncrement);
        // Rows go one after the other: pxlib's insert searches the whole
        // file for a free place each time, which grows with the square.
        std::vector<char> record(static_cast<size_t>(doc.Head().px_recordsize));
        // Rows are written in the order given, already sorted by key for a keyed table.
        for (const auto& row : rows) {
            EncodeRecord(doc.Px(), shape.Fields, row.Values(), record);
            doc.Check(PX_put_record(doc.Px(), record.data()), building);
        }
        // The index is built from the finished table document before TakeMemory closes it.
        if (shape.KeyFields > 0)
            WritePrimaryIndex(doc, shape, indexBuilding, static_cast<int>(rows.size()));
        WriteWholeFile(building, doc.TakeMemory());
    } catch (const EParadoxError&) {
        QFile::remove(building);
        QFile::remove(indexBuilding);
        throw;
    }
    // The index goes in first, then the table.
    if (shape.KeyFields > 0)
        RenameOver(indexBuilding, indexPath);
    RenameOver(building, path);
}

// The change adds or removes rows; an added row is checked by the change
// itself (the rows read from the file hold what the file held).
using TChange = std::function<void(TParadoxTable::TRows& rows, TTableShape& shape)>;

// The exclusive lock covers the whole read, change and write. Tables with secondary indexes are
// refused, since only the primary index is rebuilt.
void RewriteTable(const QString& path, const TChange& change) {
    TTableLock lock(path, true);
    CheckParadoxFile(path);
    const TIndexFiles indexes = IndexFilesOf(path);
    if (!indexes.Secondary.isEmpty())
        Fail(QStringLiteral("%1 has secondary indexes (%2) that cannot be kept up to date")
                 .arg(path, indexes.Secondary.join(QStringLiteral(", "))));
    TTableShape shape;
    TParadoxTable::TRows rows;
    {
        TPxDocument doc;
        doc.Open(path, false);
        shape = ShapeOf(doc, path);
        rows = ReadRows(doc, std::make_shared<const TParadoxFields>(shape.Fields));
    }
    change(rows, shape);
    // Rows are sorted after the change, so an added row finds its key position, and a duplicate
    // key refuses the whole rewrite.
    OrderByKey(rows, shape.KeyFields, path);
    WriteTableCopy(path, shape, rows);
}

}  // namespace

// fill gets a new record numbered after the last row. Each autoincrement field gets one more than
// the highest of the header counter and the existing values: counter 7 with values 3 and 9 gives
// 10, which also becomes the counter. Returns the last counter value given, or 0 if there is no
// such field.
int64_t TParadoxTable::AddRow(const QString& path, const std::function<void(TParadoxRecord&)>& fill) {
    int64_t added = 0;
    RewriteTable(path, [&](TRows& rows, TTableShape& shape) {
        TParadoxRecord row(std::make_shared<const TParadoxFields>(shape.Fields), static_cast<int>(rows.size()));
        fill(row);
        for (size_t i = 0; i < shape.Fields.size(); ++i) {
            if (shape.Fields[i].Type != pftAutoInc)
                continue;
            int64_t highest = shape.AutoIncrement;
            for (const auto& other : rows)
                if (const auto* whole = std::get_if<int64_t>(&other.Values()[i]))
                    highest = std::max(highest, *whole);
            // The field is written as a 32-bit value, so the counter stops at its largest value.
            if (highest >= std::numeric_limits<int32_t>::max())
                Fail(QStringLiteral("%1: the counter of field %2 is exhausted").arg(path, shape.Fields[i].Name));
            added = highest + 1;
            row.SetAt(i, added);
            shape.AutoIncrement = added;
        }
        // The row is checked after the counters are filled, so a value fill left out of range
        // refuses the whole rewrite.
        CheckRow(shape.Fields, row.Values());
        rows.push_back(std::move(row));
    });
    return added;
}

// stable_partition keeps the rows that survive in their original order; returns how many were
// removed.
int TParadoxTable::DeleteRows(const QString& path, const std::function<bool(const TParadoxRecord&)>& doomed) {
    int deleted = 0;
    RewriteTable(path, [&](TRows& rows, TTableShape&) {
        const auto kept =
            std::stable_partition(rows.begin(), rows.end(), [&](const auto& row) { return !doomed(row); });
        deleted = static_cast<int>(rows.end() - kept);
        rows.erase(kept, rows.end());
    });
    return deleted;
}

void TParadoxTable::Create(const QString& path, const TParadoxFields& fields,
                           const std::vector<std::vector<TParadoxValue>>& rows, int codePage, int keyFields) {
    // Field names are checked before anything is built, since TPxDocument::Create requires every
    // name to encode.
    for (const auto& field : fields)
        if (!EncodeCp866(field.Name))
            Fail(QStringLiteral("the field name %1 has characters outside code page 866").arg(field.Name));
    auto shared = std::make_shared<const TParadoxFields>(fields);
    TRows records;
    for (const auto& row : rows) {
        if (row.size() != fields.size())
            Fail(
                QStringLiteral("a row of %1 has %2 values for %3 fields").arg(path).arg(row.size()).arg(fields.size()));
        CheckRow(fields, row);
        TParadoxRecord record(shared, static_cast<int>(records.size()));
        for (size_t i = 0; i < row.size(); ++i)
            record.SetAt(i, row[i]);
        records.push_back(std::move(record));
    }
    TTableShape shape;
    shape.Fields = fields;
    shape.CodePage = codePage;
    shape.TableName = QFileInfo(path).fileName();
    // A negative key count is taken as 0.
    shape.KeyFields = std::max(keyFields, 0);
    shape.FileType = shape.KeyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB;
    // The highest autoincrement value among the given rows becomes the header counter, or it stays
    // 0.
    for (const auto& record : records)
        for (size_t i = 0; i < fields.size(); ++i)
            if (const auto* whole = std::get_if<int64_t>(&record.Values()[i]); whole && fields[i].Type == pftAutoInc)
                shape.AutoIncrement = std::max(shape.AutoIncrement, *whole);
    OrderByKey(records, shape.KeyFields, path);
    // The lock is taken only once every row has passed its checks; WriteTableCopy then makes the
    // file or renames the copy over an existing one.
    TTableLock lock(path, true);
    WriteTableCopy(path, shape, records);
}
