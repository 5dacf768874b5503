/*
 * Tests TIniFile and the text parsers beneath it. IniOf parses text in memory and returns the
 * result. Lookups ignore case in section and key names, the first occurrence of a key wins,
 * comment lines and keys placed before any section are dropped, and Sections walks the same pairs
 * that lookups return. Writes edit the parsed lines in place, keeping the BOM, line endings,
 * spacing and comments. A new key goes after its section's last key, and a new section goes at the
 * end. Values containing a line break are refused, and Save replaces the file as a whole.
 */
#include "IniFile.h"

#include "PlatformTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TIniFile IniOf(const char* text) {
    TIniFile ini;
    ini.Parse(QByteArray(text));
    return ini;
}

// Spaces around the number and a leading sign are accepted. Hex needs the given prefix in either
// case and is read as 32 unsigned bits, so 0xFFFFFFFF gives -1 while nine hex digits fail. A sign
// after the prefix fails. Decimal text outside int32, such as 2147483648, also fails.
TEST(IniValueText, IntegersAreDecimalOrHexWithTheGivenPrefix) {
    struct Case {
        const char16_t* text;
        const char16_t* prefix;
        std::optional<int32_t> value;
    } cases[] = {
        {u"42", u"0x", 42},
        {u"  -7 ", u"0x", -7},
        {u"+5", u"0x", 5},
        {u"0x1A", u"0x", 26},
        {u"0X1a", u"0x", 26},
        {u"0xFFFFFFFF", u"0x", -1},
        {u"0x", u"0x", std::nullopt},
        {u"0x123456789", u"0x", std::nullopt},
        {u"0x-1", u"0x", std::nullopt},
        {u"$1A", u"0x", std::nullopt},
        {u"$1A", u"$", 26},
        {u"0x1A", u"$", std::nullopt},
        {u"2147483647", u"0x", 2147483647},
        {u"2147483648", u"0x", std::nullopt},
        {u"abc", u"0x", std::nullopt},
        {u"", u"0x", std::nullopt},
        {u"1 2", u"0x", std::nullopt},
        {u"1.0", u"0x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntegerText(QStringView(c.text), QStringView(c.prefix)), c.value)
            << QString::fromUtf16(c.text).toStdString() << " with prefix "
            << QString::fromUtf16(c.prefix).toStdString();
}

// Only a comma separates the decimals, so "1.5" fails. A comma at either end is accepted (",5" is
// 0.5, "3," is 3), and an exponent is allowed ("1,5E2" is 150). A second comma, an inner space or
// "nan" fails.
TEST(IniValueText, FloatsTakeOnlyTheDecimalComma) {
    struct Case {
        const char16_t* text;
        std::optional<double> value;
    } cases[] = {
        {u"1,5", 1.5},       {u" 2 ", 2.0},          {u"-0,25", -0.25},          {u",5", 0.5},
        {u"3,", 3.0},        {u"1,5E2", 150.0},      {u"1.5", std::nullopt},     {u"1,5,0", std::nullopt},
        {u"", std::nullopt}, {u"nan", std::nullopt}, {u"1 000,5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommaFloat(QStringView(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(IniFile, NamesIgnoreCaseAndTheFirstOccurrenceCounts) {
    auto ini = IniOf("; comment\n[others]\nnpovtordata = 7\nNPovtorData=8\n[OTHERS]\nNPovtorData=9\n");
    // Of 7, 8 and 9, only the first counts, even though the later ones sit in a differently
    // written key or in a second section of the same name.
    EXPECT_EQ(ini.ReadInteger(u"Others", u"NPovtorData", 5), 7);
    EXPECT_TRUE(ini.SectionExists(u"OtHeRs"));
    EXPECT_FALSE(ini.ValueExists(u"Others", u"; comment"));
}

TEST(IniFile, TheWalkOverSectionsSeesWhatLookupsSee) {
    const auto ini = IniOf(
        "lost=1\r\n[A]\r\n; x=comment\r\n k = v1 \r\nK=v2\r\nnoequals\r\n=empty name\r\n[skipped]\r\ny=2\r\n"
        "[a]\r\nlate=3\r\n[ Б ]\r\nключ=значение\r\nКЛЮЧ=again\r\n[unclosed\r\nz= 4");
    // The filter drops [skipped]. The later [a] adds nothing to the walk, because an earlier
    // section already has that name.
    const auto sections = ini.Sections([](const QString& name) { return name != QStringLiteral("skipped"); });
    QStringList seen;
    for (const TIniFile::TSection& section : sections)
        for (const auto& [key, value] : section.values) {
            seen << section.name + u'|' + key + u'=' + value;
            // Each walked pair must match what ReadValue returns for the same names.
            EXPECT_EQ(ini.ReadValue(section.name, key), value) << seen.last().toStdString();
        }
    EXPECT_EQ(seen.join(u' ').toStdString(), "A|k=v1 A|=empty name Б|ключ=значение unclosed|z=4");
}

TEST(IniFile, AReplacedSectionHoldsOnlyTheNewValues) {
    auto ini = IniOf("[Ports]\n0=old\n[Other]\nx=1\n[PORTS]\n1=older\n");
    // Replacing removes every section with the name in any case, here both [Ports] and [PORTS],
    // and appends one section with the given spelling and only the new values.
    EXPECT_TRUE(ini.ReplaceSection(u"Ports", {{"0", "new"}, {"1", "Порт"}}));
    EXPECT_EQ(ini.ToBytes(), QByteArray("[Other]\nx=1\n\n[Ports]\n0=new\n1=Порт\n"));
    // A value with a line break and a name containing ']' are both refused, and the replaced
    // section is kept as it was.
    EXPECT_FALSE(ini.ReplaceSection(u"Ports", {{"0", "two\nlines"}}));
    EXPECT_FALSE(ini.ReplaceSection(u"Bad]", {}));
    EXPECT_EQ(ini.ReadValue(u"Ports", u"0"), QStringLiteral("new"));
}

TEST(IniFile, MissingOrUnparsableValuesGiveTheFallback) {
    // Each unparsable value falls back exactly as a missing one does: "1.5" fails the comma rule,
    // "true" fails the integer rule, and an empty value gives the fallback too.
    auto ini = IniOf("[COMPORT]\nBaudRate=abc\nCDTimeout=1.5\nMaximize=true\nEmpty=\n");
    EXPECT_EQ(ini.ReadInteger(u"COMPORT", u"BaudRate", 9600), 9600);
    EXPECT_EQ(ini.ReadFloat(u"COMPORT", u"CDTimeout", 1.0), 1.0);
    EXPECT_FALSE(ini.ReadBool(u"COMPORT", u"Maximize", false));
    EXPECT_EQ(ini.ReadInteger(u"COMPORT", u"Empty", 3), 3);
    EXPECT_EQ(ini.ReadString(u"COMPORT", u"Port", QStringLiteral("COM1")), QStringLiteral("COM1"));
    EXPECT_EQ(ini.ReadString(u"Nowhere", u"Port", QStringLiteral("x")), QStringLiteral("x"));
}

TEST(IniFile, KeysBeforeAnySectionBelongToNone) {
    auto ini = IniOf("Port=COM9\n[COMPORT]\nBaudRate=1200\n");
    EXPECT_FALSE(ini.ValueExists(u"COMPORT", u"Port"));
}

TEST(IniFile, RewriteChangesOnlyTheKeysWritten) {
    const char* original =
        "\xEF\xBB\xBF; settings of the desk\r\n[COMPORT]\r\nCDTimeout = 1,5\r\nPort=COM1\r\nUnknownKey=kept ; as is\r\n"
        "\r\n[Other]\r\nx=1\r\n";
    auto ini = IniOf(original);
    ini.WriteString(u"comport", u"PORT", QStringLiteral("/dev/ttyUSB0"));
    ini.WriteInteger(u"COMPORT", u"BaudRate", 19200);
    ini.WriteBool(u"Others", u"LogListBox", false);
    // PORT matches the existing Port, and the file's own spelling of the key is kept. BaudRate is
    // added after the section's last key and before its blank line. The new [Others] follows a
    // blank line and uses the file's CRLF endings.
    EXPECT_EQ(ini.ToBytes(),
              QByteArray("\xEF\xBB\xBF; settings of the desk\r\n[COMPORT]\r\nCDTimeout = 1,5\r\nPort=/dev/ttyUSB0\r\n"
                         "UnknownKey=kept ; as is\r\nBaudRate=19200\r\n\r\n[Other]\r\nx=1\r\n\r\n[Others]\r\n"
                         "LogListBox=0\r\n"));
}

TEST(IniFile, AValueWithALineBreakIsRefused) {
    auto ini = IniOf("[COMPORT]\nPort=COM1\n");
    // A value with a line break could otherwise start a new section in the file, so the whole
    // write is refused.
    EXPECT_FALSE(ini.WriteString(u"COMPORT", u"Port", QStringLiteral("COM2\n[Others]\nAsunoMode=1")));
    EXPECT_EQ(ini.ReadString(u"COMPORT", u"Port", {}), QStringLiteral("COM1"));
    EXPECT_FALSE(ini.SectionExists(u"Others"));
}

TEST(IniFile, SaveReplacesTheFileWholeAndAnotherReaderAgrees) {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Configurators.ini"));
    WriteFile(path, "[View]\nLeft=10\n; keep me\nSomething=Строка по-русски\n[COMPORT]\nCDTimeout=1,5\n");
    TIniFile ini;
    ASSERT_TRUE(ini.Load(path));
    ini.WriteInteger(u"View", u"Left", -20);
    ini.WriteString(u"COMSERVER", u"MashineName", QStringLiteral("сервер"));
    ASSERT_TRUE(ini.Save(path));

    auto sections = ReadWithConfigParser(path);
    EXPECT_EQ(sections["View"]["left"], "-20");
    EXPECT_EQ(sections["View"]["something"], "Строка по-русски");
    EXPECT_EQ(sections["COMPORT"]["cdtimeout"], "1,5");
    EXPECT_EQ(sections["COMSERVER"]["mashinename"], "сервер");
    EXPECT_TRUE(ReadFile(path).contains("; keep me"));
    // After Save, only the target file is in the folder, so no working copy is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Configurators.ini")});
}

TEST(IniFile, AFileThatCannotBeReplacedReportsWhy) {
    QTemporaryDir dir;
    QString error;
    // A folder that does not exist makes Save fail, and the optional error text must then be
    // filled in.
    EXPECT_FALSE(TIniFile().Save(dir.filePath(QStringLiteral("missing/folder/x.ini")), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
