// Wire encodings: byte order, times, UTF-8 texts and parameter values,
// checked against fixed examples and against golden files written by the
// JDK's DataOutputStream (golden/WireGolden.java).
#include "messages/ParamValue.h"
#include "messages/WireEncoding.h"
#include "messages/WireStream.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Parses ISO 8601 text, with optional milliseconds, into the program's day-based TDateTime.
TDateTime At(const char* isoText) {
    return QDateTimeToDateTime(QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODateWithMs));
}

// Reads the whole golden file as raw bytes. A file that cannot be opened is reported and yields an
// empty vector, so the comparison that follows fails as well.
Bytes GoldenFile(const char* name) {
    const std::string path = std::string(MESSAGES_GOLDEN_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each swap reverses every byte of its width.
TEST(WireEncoding, SwapsReverseTheBytes) {
    EXPECT_EQ(SwapWord(0x1234), 0x3412);
    EXPECT_EQ(SwapDWord(0x12345678u), 0x78563412u);
    EXPECT_EQ(SwapInt64(0x0123456789ABCDEFull), 0xEFCDAB8967452301ull);
}

// The text is day.month.year with a four-digit year and 24-hour time. TDateTime 25569.0 is
// 1970-01-01 00:00 UTC.
TEST(WireEncoding, DateTimeTextUsesTheProgramFormat) {
    EXPECT_EQ(DateTimeToText(At("2026-03-05T07:08:09")), QStringLiteral("05.03.2026 07:08:09"));
    EXPECT_EQ(DateTimeToQDateTime(25569.0), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
}

// The examples sit at the edges between the one-, two- and three-byte forms: 0x7F/0x80,
// 0x7FF/0x800, and 0xFFFF as the largest unit. Each case must encode and decode both ways.
TEST(WireEncoding, Utf8Examples) {
    struct Case {
        QString text;
        Bytes bytes;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("AZ"), {0x41, 0x5A}},
        {QStringLiteral("Ошибка"), {0xD0, 0x9E, 0xD1, 0x88, 0xD0, 0xB8, 0xD0, 0xB1, 0xD0, 0xBA, 0xD0, 0xB0}},
        {QString(QChar(0x7F)) + QChar(0x80), {0x7F, 0xC2, 0x80}},
        {QString(QChar(0x7FF)) + QChar(0x800), {0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
        {QString(QChar(0xFFFF)), {0xEF, 0xBF, 0xBF}},
        // Code units one by one: a surrogate pair becomes two three-byte forms.
        {QString::fromUtf16(u"\U0001F600"), {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8Encode(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(Utf8Decode(c.bytes), c.text) << c.text.toStdString();
    }
}

// Any malformed sequence makes the whole result empty, including the text before the fault.
// Overlong forms and four-byte leads are refused like broken ones.
TEST(WireEncoding, MalformedUtf8GivesTheEmptyText) {
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"lead byte without continuation", {0xC3}},
        {"lead byte at the end after text", {0x41, 0x42, 0xD0}},
        {"three-byte form cut short", {0xE2, 0x82}},
        {"wrong continuation byte", {0xD0, 0x41}},
        {"wrong second continuation", {0xE2, 0x82, 0xC0}},
        {"stray continuation byte", {0x41, 0x80}},
        {"overlong two-byte NUL", {0xC0, 0x80}},
        {"overlong two-byte letter", {0xC1, 0x81}},
        {"overlong three-byte form", {0xE0, 0x9F, 0xBF}},
        {"four-byte lead", {0xF0, 0x9F, 0x98, 0x80}},
        {"byte never used", {0xFF}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Utf8Decode(c.bytes).isEmpty()) << c.what;
}

// Six Cyrillic letters take two UTF-8 bytes each, so the count written in front is 12, as two
// bytes most significant first.
TEST(WireStream, ErrorTextGoesWithItsByteCount) {
    TWireWriter writer;
    writer.AddString(QStringLiteral("Ошибка"));
    const Bytes expected{0x00, 0x0C, 0xD0, 0x9E, 0xD1, 0x88, 0xD0, 0xB8, 0xD0, 0xB1, 0xD0, 0xBA, 0xD0, 0xB0};
    EXPECT_EQ(writer.Bytes(), expected);
}

// The count is two bytes, so 65535 bytes of text is the most one string can carry.
TEST(WireStream, TextTooLongForItsCountIsRefused) {
    TWireWriter writer;
    writer.AddByte(7);
    writer.AddString(QString(65535, QLatin1Char('x')));  // exactly fits
    EXPECT_EQ(writer.Bytes().size(), 1u + 2 + 65535);
    // 32768 Cyrillic letters are 65536 bytes: the count would wrap to 0.
    EXPECT_THROW(writer.AddString(QString(32768, QChar(0x0416))), EWireError);
    EXPECT_EQ(writer.Bytes().size(), 1u + 2 + 65535) << "nothing of the refused text is added";
}

// A read past the end gives the value as if zeros followed the data and sets Overrun. The position
// stops at the end, so Remaining stays 0.
TEST(WireStream, ReadersFillMissingBytesWithZero) {
    TWireReader oneByte(Bytes{0xAB});
    EXPECT_EQ(oneByte.ReadWord(), 0xAB00);
    EXPECT_TRUE(oneByte.Overrun());

    TWireReader empty{Bytes{}};
    EXPECT_EQ(empty.ReadInt64(), 0);
    EXPECT_EQ(empty.Remaining(), 0u);

    TWireReader whole(Bytes{0x12, 0x34, 0x56, 0x78});
    EXPECT_EQ(whole.ReadDWord(), 0x12345678u);
    EXPECT_FALSE(whole.Overrun());
}

// A failed string read gives empty text. A count beyond the end consumes the rest. A malformed
// body consumes just the one counted byte, leaving the 0x41 after it. A cut count consumes what
// there is.
TEST(WireStream, StringReadingFailures) {
    const struct {
        const char* what;
        Bytes bytes;
        size_t remainingAfter;
    } cases[] = {
        {"count beyond the end", {0x00, 0x05, 0x41, 0x42}, 0},
        {"malformed UTF-8", {0x00, 0x01, 0xC3, 0x41}, 1},
        {"count cut short", {0x00}, 0},
    };
    for (const auto& c : cases) {
        TWireReader reader(c.bytes);
        EXPECT_TRUE(reader.ReadString().isEmpty()) << c.what;
        EXPECT_EQ(reader.Remaining(), c.remainingAfter) << c.what;
    }
}

// The same lists as golden/WireGolden.java, in the same order.
const QString kGoldenTexts[] = {
    QString(),
    QStringLiteral("A"),
    QStringLiteral("Ошибка"),
    QStringLiteral("Дата и время"),
    QStringLiteral("COM1: Конфигуратор; COM2: Orbeline"),
    QString::fromUtf16(u"\u20AC \u07FF \u0800 \uFFFD"),
    QString::fromUtf16(u"\U0001F600"),
    QString(300, QChar(0x0416)),
};

// Strings are written back to back and must match the file byte for byte. Reading the file back
// must give every text in order and use the file up exactly.
TEST(WireGolden, StringsMatchTheIndependentEncoder) {
    TWireWriter writer;
    for (const QString& text : kGoldenTexts)
        writer.AddString(text);
    const Bytes golden = GoldenFile("strings.bin");
    EXPECT_EQ(writer.Bytes(), golden);

    TWireReader reader(golden);
    for (const QString& text : kGoldenTexts)
        EXPECT_EQ(reader.ReadString(), text);
    EXPECT_EQ(reader.Remaining(), 0u);
}

// Edge values include zero, all ones, the sign bit alone and the extreme int64 values, and reading
// back returns each in order.
TEST(WireGolden, NumbersMatchTheIndependentEncoder) {
    const uint16_t words[] = {0, 1, 0x1234, 0xFFFF, 0x8000};
    const uint32_t dwords[] = {0, 1, 0x12345678, 0xFFFFFFFF, 0x80000000, 2147483647};
    const int64_t int64s[] = {0, -1, 0x0123456789ABCDEF, INT64_MIN, INT64_MAX, 1734400000000};
    TWireWriter writer;
    for (uint16_t v : words)
        writer.AddWord(v);
    for (uint32_t v : dwords)
        writer.AddDWord(v);
    for (int64_t v : int64s)
        writer.AddInt64(v);
    const Bytes golden = GoldenFile("numbers.bin");
    EXPECT_EQ(writer.Bytes(), golden);

    TWireReader reader(golden);
    for (uint16_t v : words)
        EXPECT_EQ(reader.ReadWord(), v);
    for (uint32_t v : dwords)
        EXPECT_EQ(reader.ReadDWord(), v);
    for (int64_t v : int64s)
        EXPECT_EQ(reader.ReadInt64(), v);
}

// Dates before 1970 must match too, including 1899-12-30: it lies 25569 days before 1970-01-01,
// which makes it TDateTime 0. The times are written from full date-times on a fixed day and
// checked only as bytes, since only the date-times are read back.
TEST(WireGolden, TimesMatchTheIndependentEncoder) {
    const char* dateTimes[] = {"1970-01-01T00:00:00",     "1970-01-01T12:00:00",     "1969-12-31T00:00:00",
                               "2026-12-17T10:30:15.250", "2000-02-29T23:59:59.999", "1899-12-30T00:00:00"};
    const char* times[] = {"00:00:01", "10:30:15.250", "23:59:59.999", "00:00:00"};
    TWireWriter writer;
    for (const char* text : dateTimes)
        writer.AddDateTime(At(text));
    for (const char* text : times)
        writer.AddTime(At((std::string("2026-12-17T") + text).c_str()));
    const Bytes golden = GoldenFile("times.bin");
    EXPECT_EQ(writer.Bytes(), golden);

    TWireReader reader(golden);
    for (const char* text : dateTimes)
        EXPECT_DOUBLE_EQ(reader.ReadDateTime(), At(text)) << text;
}

// Unsigned kinds widen with zeros and signed ones with their sign. Doubles and date-times are cut
// toward zero.
TEST(ParamValue, VarToInt64ByKind) {
    const struct {
        const char* what;
        TParamValue value;
        int64_t expected;
    } cases[] = {
        {"null", TParamValue::Null(), 0},
        {"byte zero-extended", TParamValue::Byte(0xFF), 255},
        {"word zero-extended", TParamValue::Word(0xFFFF), 65535},
        {"dword zero-extended", TParamValue::DWord(0xFFFFFFFF), 4294967295},
        {"int16 sign-extended", TParamValue::Int16(-2), -2},
        {"int32 sign-extended", TParamValue::Int32(-70000), -70000},
        {"int64 unchanged", TParamValue::Int64(INT64_MIN), INT64_MIN},
        {"double truncated", TParamValue::Double(2.9), 2},
        {"negative double truncated", TParamValue::Double(-2.9), -2},
        {"date-time truncated", TParamValue::DateTime(25569.75), 25569},
        {"from int64", VarFromInt64(1LL << 40), 1LL << 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarToInt64(c.value), c.expected) << c.what;
}

// Refused values are a default-constructed value (unlike Null(), which gives 0), text even when it
// holds a number, a boolean, a double beyond the int64 range, and NaN.
TEST(ParamValue, VarToInt64RefusesWhatIsNoNumber) {
    const TParamValue refused[] = {TParamValue(), TParamValue::String(QStringLiteral("5")), TParamValue::Boolean(true),
                                   TParamValue::Double(1e30), TParamValue::Double(std::nan(""))};
    // try/catch is used rather than EXPECT_THROW so the error's message can be checked as well.
    for (const TParamValue& value : refused) {
        try {
            VarToInt64(value);
            ADD_FAILURE() << "kind " << int(value.GetKind()) << " was taken";
        } catch (const EVariantError& error) {
            EXPECT_STREQ(error.what(), "Not a 64-bit variant");
        }
    }
}

}  // namespace
