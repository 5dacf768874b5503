// .xlsx: a zip holding the workbook, its relations, the shared strings and
// one XML part per sheet. Only the first sheet's cell values are read.
#include "import/Spreadsheet.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cstring>

namespace {

// No part of an import file comes near this; a larger one is refused
// rather than inflated into memory.
constexpr qsizetype kMaxPartBytes = 64 * 1024 * 1024;

// minizip reads the archive from memory through these.
struct TMemoryFile {
    const QByteArray* data = nullptr;
    qsizetype position = 0;
};

voidpf OpenMemory(voidpf opaque, const char*, int) { return opaque; }

uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* file = static_cast<TMemoryFile*>(stream);
    const qsizetype left = file->data->size() - file->position;
    const qsizetype count = std::min<qsizetype>(left, static_cast<qsizetype>(size));
    if (count <= 0)
        return 0;
    std::memcpy(buffer, file->data->constData() + file->position, static_cast<size_t>(count));
    file->position += count;
    return static_cast<uLong>(count);
}

uLong WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

long TellMemory(voidpf, voidpf stream) { return static_cast<long>(static_cast<TMemoryFile*>(stream)->position); }

long SeekMemory(voidpf, voidpf stream, uLong offset, int origin) {
    auto* file = static_cast<TMemoryFile*>(stream);
    qsizetype base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = file->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = file->data->size();
    const qsizetype target = base + static_cast<qsizetype>(offset);
    if (target < 0 || target > file->data->size())
        return -1;
    file->position = target;
    return 0;
}

int CloseMemory(voidpf, voidpf) { return 0; }
int ErrorMemory(voidpf, voidpf) { return 0; }

class TZipArchive {
public:
    explicit TZipArchive(const QByteArray& data) {
        file_.data = &data;
        zlib_filefunc_def functions{OpenMemory, ReadMemory,  WriteMemory, TellMemory,
                                    SeekMemory, CloseMemory, ErrorMemory, &file_};
        zip_ = unzOpen2("memory", &functions);
    }
    ~TZipArchive() {
        if (zip_)
            unzClose(zip_);
    }
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    bool IsOpen() const { return zip_ != nullptr; }

    // Nothing when the part is missing, damaged or too large.
    std::optional<QByteArray> Part(const QString& name) {
        if (unzLocateFile(zip_, name.toUtf8().constData(), 1) != UNZ_OK)
            return std::nullopt;
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            return std::nullopt;
        QByteArray bytes;
        char buffer[16384];
        int count = 0;
        while ((count = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
            if (bytes.size() + count > kMaxPartBytes)
                break;
            bytes.append(buffer, count);
        }
        const bool whole = count == 0;
        // A bad checksum shows only at the close.
        const bool intact = unzCloseCurrentFile(zip_) == UNZ_OK;
        if (!whole || !intact)
            return std::nullopt;
        return bytes;
    }

private:
    TMemoryFile file_;
    unzFile zip_ = nullptr;
};

// The text of an <si> or <is> element, its runs included, without the
// phonetic hints; the reader stops after the element's end.
QString ReadRichText(QXmlStreamReader& xml) {
    QString text;
    int depth = 1;
    bool phonetic = false;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"t") {
            // reads through the element's end, so depth stays
            const QString part = xml.readElementText(QXmlStreamReader::SkipChildElements);
            if (!phonetic)
                text += part;
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
            phonetic = phonetic || xml.name() == u"rPh";
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            phonetic = phonetic && xml.name() != u"rPh";
        }
    }
    return text;
}

QStringList ReadSharedStrings(const QByteArray& part) {
    QStringList strings;
    QXmlStreamReader xml(part);
    while (!xml.atEnd() && strings.size() < 1000000) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings << ReadRichText(xml);
    }
    return strings;
}

// The first sheet's part name, by the workbook and its relations.
QString FirstSheetPart(TZipArchive& zip) {
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    const auto workbook = zip.Part(QStringLiteral("xl/workbook.xml"));
    const auto relations = zip.Part(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !relations)
        return fallback;
    QString relationId;
    QXmlStreamReader book(*workbook);
    while (!book.atEnd() && relationId.isEmpty())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet")
            for (const auto& attribute : book.attributes())
                if (attribute.name() == u"id")
                    relationId = attribute.value().toString();
    QXmlStreamReader rels(*relations);
    while (!rels.atEnd()) {
        if (rels.readNext() != QXmlStreamReader::StartElement || rels.name() != u"Relationship" ||
            rels.attributes().value(QLatin1String("Id")) != relationId)
            continue;
        const QString target = rels.attributes().value(QLatin1String("Target")).toString();
        return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    return fallback;
}

// "C12" to row 11, column 2; false for anything else.
bool ParseCellReference(QStringView reference, int& row, int& column) {
    static const QRegularExpression form(QStringLiteral("^([A-Z]{1,3})([0-9]{1,7})$"));
    const auto match = form.match(reference);
    if (!match.hasMatch())
        return false;
    column = 0;
    for (const QChar letter : match.captured(1))
        column = column * 26 + (letter.unicode() - u'A' + 1);
    column -= 1;
    row = match.captured(2).toInt() - 1;
    return row >= 0;
}

QString CellText(QXmlStreamReader& xml, const QString& type, const QStringList& shared) {
    QString value;
    QString inlineText;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"c")
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"v")
            value = xml.readElementText(QXmlStreamReader::SkipChildElements);
        else if (xml.name() == u"is")
            inlineText = ReadRichText(xml);
    }
    if (type == u"inlineStr")
        return inlineText;
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
    }
    if (type == u"str" || type == u"b" || type == u"e")
        return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? NumberCellText(number) : value;
}

TSheet ReadSheetPart(const QByteArray& part, const QStringList& shared) {
    TSheet sheet;
    QXmlStreamReader xml(part);
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok && number > 0 ? number - 1 : row + 1;
            column = -1;
        } else if (xml.name() == u"c") {
            const auto attributes = xml.attributes();
            int cellRow = row;
            if (!ParseCellReference(attributes.value(QLatin1String("r")), cellRow, column)) {
                cellRow = row;
                ++column;
            }
            const QString text = CellText(xml, attributes.value(QLatin1String("t")).toString(), shared);
            sheet.SetCell(cellRow, column, text);
        }
    }
    return sheet;
}

}  // namespace

TSheet ReadXlsxSheetPart(const QByteArray& sheetPart, const QByteArray& sharedStringsPart) {
    return ReadSheetPart(sheetPart, ReadSharedStrings(sharedStringsPart));
}

std::optional<TSheet> ReadXlsxSheet(const QByteArray& data, QString& error) {
    TZipArchive zip(data);
    if (!zip.IsOpen()) {
        error = QStringLiteral("Таблица Excel повреждена или имеет неизвестный формат.");
        return std::nullopt;
    }
    const auto sharedPart = zip.Part(QStringLiteral("xl/sharedStrings.xml"));
    const QStringList shared = sharedPart ? ReadSharedStrings(*sharedPart) : QStringList();
    const auto sheetPart = zip.Part(FirstSheetPart(zip));
    if (!sheetPart) {
        error = QStringLiteral("В таблице нет читаемого листа.");
        return std::nullopt;
    }
    return ReadSheetPart(*sheetPart, shared);
}
