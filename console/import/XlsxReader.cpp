// .xlsx: a zip holding the workbook, its relations, the shared strings and
// one XML part per sheet. Only the first sheet's cell values are read.
#include "import/MemoryZip.h"
#include "import/Spreadsheet.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// No part of an import file comes near this; a larger one is refused
// rather than inflated into memory.
constexpr qsizetype kMaxPartBytes = 64 * 1024 * 1024;

// The text of an <si> or <is> element, its runs included, without the
// phonetic hints; the reader stops after the element's end.
QString ReadRichText(QXmlStreamReader& xml) {
    QString text;
    // Starts at 1 for the <si> or <is> the caller has just read, so the loop ends at that
    // element's own end tag; nested elements raise and lower it.
    int depth = 1;
    // True between an <rPh> start and its end, and <t> text read meanwhile is dropped. For
    // <si><r><t>a</t></r><rPh><t>b</t></rPh></si> the result is "a".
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

// Entries keep document order, so the nth <si> is shared index n as cells of type "s" use it.
// Reading stops after 1,000,000 entries, and a later index then falls outside the list, so its
// cell comes out empty. On malformed XML, atEnd() turns true and the entries read so far are kept.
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
QString FirstSheetPart(TMemoryZip& zip) {
    // Used when either part is missing or no relationship matches the sheet's id.
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    const auto workbook = zip.Part(QStringLiteral("xl/workbook.xml"), kMaxPartBytes);
    const auto relations = zip.Part(QStringLiteral("xl/_rels/workbook.xml.rels"), kMaxPartBytes);
    if (!workbook || !relations)
        return fallback;
    QString relationId;
    QXmlStreamReader book(*workbook);
    // Takes the first <sheet> with an attribute whose local name is "id", so a namespaced r:id
    // matches; sheets without one are passed over.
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
        // Targets are relative to xl/ unless they start with a slash: "worksheets/sheet2.xml"
        // becomes "xl/worksheets/sheet2.xml", while "/xl/worksheets/sheet2.xml" only loses its
        // slash.
        return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    return fallback;
}

// "C12" to row 11, column 2; false for anything else.
bool ParseCellReference(QStringView reference, int& row, int& column) {
    // Only one to three upper-case letters followed by one to seven digits, with nothing around
    // them; "c12" or "$C$12" fail.
    static const QRegularExpression form(QStringLiteral("^([A-Z]{1,3})([0-9]{1,7})$"));
    const auto match = form.match(reference);
    if (!match.hasMatch())
        return false;
    column = 0;
    for (const QChar letter : match.captured(1))
        column = column * 26 + (letter.unicode() - u'A' + 1);
    column -= 1;
    row = match.captured(2).toInt() - 1;
    // A row number of 0, as in "A0", is refused, though the column has already been written by
    // then.
    return row >= 0;
}

// Called right after the <c> start tag. It consumes everything up to the cell's end tag, so the
// sheet loop resumes with the next element. Only <v> and <is> are kept; other children such as
// formulas are stepped over.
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
    // An index that is not a number or lies outside the shared list gives an empty cell.
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
    }
    if (type == u"str" || type == u"b" || type == u"e")
        return value;
    // For no type, "n" or any other type, a value that parses as a number is formatted by
    // NumberCellText; other text, such as an ISO date in a "d" cell, is kept as written.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? NumberCellText(number) : value;
}

TSheet ReadSheetPart(const QByteArray& part, const QStringList& shared) {
    TSheet sheet;
    QXmlStreamReader xml(part);
    // -1 so that a first <row> or <c> without an r attribute lands on row 0 or column 0.
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // r is 1-based, and a missing, unparsable or non-positive one follows the previous
            // row: rows r="3" then none give rows 2 and 3.
            row = ok && number > 0 ? number - 1 : row + 1;
            column = -1;
        } else if (xml.name() == u"c") {
            const auto attributes = xml.attributes();
            int cellRow = row;
            // A cell's own reference wins and also moves column, so unreferenced cells after "C5"
            // continue at column 3. Without a valid reference, the cell goes to the current row,
            // one column right of the last.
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

// Works on the parts alone, without a zip; an empty shared-strings part leaves every "s" cell
// empty.
TSheet ReadXlsxSheetPart(const QByteArray& sheetPart, const QByteArray& sharedStringsPart) {
    return ReadSheetPart(sheetPart, ReadSharedStrings(sharedStringsPart));
}

std::optional<TSheet> ReadXlsxSheet(const QByteArray& data, QString& error) {
    TMemoryZip zip(data);
    if (!zip.IsOpen()) {
        error = QStringLiteral("Таблица Excel повреждена или имеет неизвестный формат.");
        return std::nullopt;
    }
    // Shared strings are read first because cell text resolves their indices while the sheet is
    // parsed; a missing shared-strings part is not an error.
    const auto sharedPart = zip.Part(QStringLiteral("xl/sharedStrings.xml"), kMaxPartBytes);
    const QStringList shared = sharedPart ? ReadSharedStrings(*sharedPart) : QStringList();
    const auto sheetPart = zip.Part(FirstSheetPart(zip), kMaxPartBytes);
    if (!sheetPart) {
        error = QStringLiteral("В таблице нет читаемого листа.");
        return std::nullopt;
    }
    return ReadSheetPart(*sheetPart, shared);
}
