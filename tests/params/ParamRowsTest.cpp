/*
 * Checks the parameter row classes that ChooseRowClass returns: which class each id gets, how each
 * class turns its text into a TParamValue and back, which typed texts it accepts and how it
 * normalises them, how secrets are masked, and how a value editor's outcome changes a row. The
 * table-driven tests build a fresh row for each case from the id, its ParamDesc and the userware
 * version 3090400, so no case sees state left by another. The editor test gives the row a factory
 * that returns TFakeEditor instead of a real dialog.
 */
#include "params/ParamRows.h"

#include "text/ConnectionText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Converts UTF-8 literals so the Cyrillic unit names in the cases compare equal to the rows'
// QString texts.
QString U(const char* text) { return QString::fromUtf8(text); }

using Kind = TParamValue::Kind;

// One row class: a text read back as a value, and a value written as text.
struct TRowCase {
    // Printed with each failed expectation to tell the cases apart.
    const char* name;
    uint8_t id;             // chosen through ChooseRowClass
    const char* text;       // GetValue of this text ...
    TParamValue value;      // ... gives this value
    TParamValue shown;      // SetValue of this value ...
    const char* shownText;  // ... shows this text
};

// Builds a controller time from UTC calendar fields, so expectations do not depend on the
// machine's zone; Day(2024, 2, 1, 3, 4, 5) is what the text 01.02.2024 03:04:05 reads as.
TDateTime Day(int year, int month, int day, int h, int m, int s) {
    return QDateTimeToDateTime(QDateTime(QDate(year, month, day), QTime(h, m, s), Qt::UTC));
}

// The two directions are independent: text is read by GetValue, and shown is given to SetValue on
// a row whose text starts as text. When SetValue rejects the value, as in the date-time invalid,
// time zone short and duration too long cases, the expected text is that starting text.
std::vector<TRowCase> Cases() {
    const auto S = [](const char* text) { return TParamValue::String(QString::fromUtf8(text)); };
    // Expected from GetValue when the text does not parse. As a SetValue input it shows each row's
    // empty form: 0 for the long row, 0 мс for the duration, GMT+00:00 for the time zone.
    const TParamValue null = TParamValue::Null();
    // Worked values: hex a reads as 10, and DWord 10 is padded to 000A; 1 ч 30 мин is 5400000 ms;
    // GMT+3:0 is 10800000 ms, and 86400000+3600000 shows as GMT+01:00; the time row holds a
    // fraction of a day, so 25569.5 shows 12:00:00; registers 9;;7;1;3 read as mask 5 (1 and 3),
    // dropping 9, 7 and the empty item, and DWord 21 shows 1;3;5.
    return {
        {"string", 3, "host.example", S("host.example"), S("a;b"), "a;b"},
        {"int", 4, "502", TParamValue::Int32(502), TParamValue::DWord(8080), "8080"},
        {"int not a number", 15, "x1", null, TParamValue::Byte(3), "3"},
        {"long", 42, "-9000000000", TParamValue::Int64(-9000000000LL), TParamValue::Int64(123), "123"},
        {"long not a number", 42, "1.5", null, null, "0"},
        {"hex", 10, "a", TParamValue::Int32(10), TParamValue::DWord(10), "000A"},
        {"hex invalid", 10, "G1", null, TParamValue::DWord(0x1F2E), "1F2E"},
        {"hex signed", 72, "-1", null, TParamValue::DWord(0), "0000"},
        {"boolean", 9, "1", TParamValue::Boolean(true), TParamValue::Boolean(false), "0"},
        {"boolean other", 9, "yes", TParamValue::Boolean(false), TParamValue::Boolean(true), "1"},
        {"date-time", 36, "01.02.2024 03:04:05", TParamValue::DateTime(Day(2024, 2, 1, 3, 4, 5)),
         TParamValue::DateTime(Day(1999, 12, 31, 23, 59, 58)), "31.12.1999 23:59:58"},
        // the hour a daylight-saving change skips is a valid controller time
        {"date-time in a skipped hour", 0, "31.03.2024 02:30:00", TParamValue::DateTime(Day(2024, 3, 31, 2, 30, 0)),
         TParamValue::DateTime(Day(2024, 3, 31, 2, 30, 0)), "31.03.2024 02:30:00"},
        {"date-time invalid", 0, "31.02.2024 01:00:00", null, S("x"), "31.02.2024 01:00:00"},
        {"time", 114, "12:30:15", TParamValue::DateTime((12 * 3600 + 30 * 60 + 15) / 86400.0),
         TParamValue::DateTime(25569 + 0.5), "12:00:00"},
        {"time invalid", 115, "25:00:00", null, TParamValue::Int32(1), "25:00:00"},
        {"clients", 74, "MODBUS", TParamValue::Int32(5), TParamValue::DWord(1), "Orbeline"},
        {"clients absent", 84, "Нет такого", TParamValue::Int32(-1), TParamValue::DWord(23), ""},
        {"port modes", 51, "anything", null, TParamValue::DWord(0x21), "COM1: Конфигуратор; COM2: Orbeline"},
        {"alarm list", 92, "3001;5001", S("3001;5001"), S("5002"), "5002"},
        {"duration", 14, "1 ч 30 мин", TParamValue::Int64(5400000), TParamValue::Int64(5000), "5 с"},
        {"duration digits", 12, "5400000", TParamValue::Int64(5400000), null, "0 мс"},
        {"duration too long", 12, "9223372036854775808", null, S("5"), "9223372036854775808"},
        {"time zone", 8, "GMT+3:0", TParamValue::Int64(10800000), TParamValue::Int64(-12600000), "GMT-03:30"},
        {"time zone lower case", 8, "gmt-03:30", TParamValue::Int64(-12600000), null, "GMT+00:00"},
        {"time zone no sign", 8, "GMT03:00", null, TParamValue::Int64(86400000 + 3600000), "GMT+01:00"},
        {"time zone short", 8, "GMT+", null, S("x"), "GMT+"},
        {"registers", 90, "9;;7;1;3", TParamValue::Int32(5), TParamValue::DWord(21), "1;3;5"},
        {"password", 98, "1234", TParamValue::Int32(1234), TParamValue::DWord(4321), "4321"},
        {"serial", 70, "9600 8N1", S("baudrate=9600;bitsperchar=8;stopbits=1;parity=none;autocts=off;autorts=off"),
         S("BAUDRATE=115200;bitsperchar=8;stopbits=1;parity=even;autocts=off"), "115200 8E1"},
        {"serial unreadable", 80, "9600 8N2", S(""), S("bitsperchar=8;baudrate=9600"), "bitsperchar=8;baudrate=9600"},
        {"gprs", 1, "u:p@apn", S("bearer_type=gprs;access_point=apn;username=u;password=p"),
         S("bearer_type=gprs;access_point=inet"), "inet"},
    };
}

// GetValue and SetValue run on separate rows, so the SetValue half starts from the case's text and
// not from a row that GetValue has already read.
TEST(ParamRows, ValuesConvertBothWays) {
    for (const TRowCase& c : Cases()) {
        TParamDescList list;
        // With 3090400 the clients list has 23 entries, so index 23 shows the empty text, and a
        // name not in the list reads as -1.
        const auto row = ChooseRowClass(c.id, ParamDesc(c.id), 3090400);
        row->Text = U(c.text);
        EXPECT_EQ(row->GetValue(), c.value) << c.name;
        const auto fresh = ChooseRowClass(c.id, ParamDesc(c.id), 3090400);
        fresh->Text = U(c.text);
        fresh->SetValue(c.shown);
        EXPECT_EQ(fresh->Text, U(c.shownText)) << c.name;
    }
}

// Ids with their own row class, such as 8, 10 and 90, get that class whatever value type ParamDesc
// reports. The last entries check the classes chosen for plain ids.
TEST(ParamRows, FixedIdsWinOverTheType) {
    struct TClassCase {
        uint8_t id;
        const std::type_info& type;
    };
    const TClassCase cases[] = {
        {8, typeid(TC65TimeZoneRow)},   {1, typeid(TC65GprsRow)},         {117, typeid(TC65GprsRow)},
        {2, typeid(TC65CommRow)},       {5, typeid(TC65TimeServersRow)},  {10, typeid(TC65HexRow)},
        {51, typeid(TC65PortModesRow)}, {74, typeid(TC65ClientsListRow)}, {90, typeid(TC65RegModesRow)},
        {92, typeid(TC65AlarmRow)},     {101, typeid(TC65PasswordRow)},   {180, typeid(TC65DimmerRow)},
        {181, typeid(TC65HolidaysRow)}, {183, typeid(TC65TimeoutRow)},    {15, typeid(TC65IntRow)},
        {41, typeid(TC65IntRow)},       {42, typeid(TC65LongRow)},        {0, typeid(TC65DateTimeRow)},
        {114, typeid(TC65TimeRow)},     {9, typeid(TC65BooleanRow)},      {3, typeid(TC65StringRow)},
    };
    for (const TClassCase& c : cases) {
        const auto row = ChooseRowClass(c.id, ParamDesc(c.id), 3090400);
        // typeid of the dereferenced row yields its dynamic class, so an exact class match is
        // required, not just a compatible base.
        EXPECT_EQ(typeid(*row), c.type) << int(c.id);
    }
}

// Entry counts at each version step: 2000500 gives 7, 3000000 gives 12, 3090302 gives 22 and
// 3090400 gives 23. A row's value is an index into this list.
TEST(ParamRows, ClientListFollowsTheUserwareVersion) {
    EXPECT_EQ(TC65ClientsListRow(2000500).Items().size(), 7);
    EXPECT_EQ(TC65ClientsListRow(3000000).Items().size(), 12);
    EXPECT_EQ(TC65ClientsListRow(3090302).Items().size(), 22);
    EXPECT_EQ(TC65ClientsListRow(3090400).Items().size(), 23);
}

struct TTypedCase {
    uint8_t id;
    const char* typed;
    bool accepted;
    const char* shownAfter;  // the row text after the typed text was taken and normalised
};

// Every row starts with the text old. A refused entry must leave old and fill error; an accepted
// one leaves error empty. Accepted text is then passed through GetValue and SetValue, which
// normalises it: 5400000 becomes 1 ч 30 мин, GMT+3:0 becomes GMT+03:00, and 9;;7 becomes empty
// because neither 9 nor 7 is a valid register.
TEST(ParamRows, TypedTextChecks) {
    const TTypedCase cases[] = {
        {14, "1 ч 30 мин", true, "1 ч 30 мин"},
        {14, "5400000", true, "1 ч 30 мин"},
        {14, "1ч 30мин", false, "old"},
        {14, "1 Ч", false, "old"},
        {14, "1000 сут", false, "old"},
        {14, "999 сут 23 ч 59 мин 59 с 999 мс", true, "999 сут 23 ч 59 мин 59 с 999 мс"},
        {8, "GMT+3:0", true, "GMT+03:00"},
        {8, "gmt+03:00", false, "old"},
        {8, "GMT+123:00", false, "old"},
        {90, "", true, ""},
        {90, "1;3;5", true, "1;3;5"},
        {90, "9;;7", true, ""},
        {90, "1,3", false, "old"},
        {70, "9600 8N1", true, "9600 8N1"},
        {70, "9600 8N2", false, "old"},
        {70, "9600 8n1", false, "old"},
        {1, "any text at all", true, "any text at all"},
    };
    for (const TTypedCase& c : cases) {
        const auto row = ChooseRowClass(c.id, ParamDesc(c.id), 3090400);
        row->Text = QStringLiteral("old");
        QString error;
        EXPECT_EQ(row->AcceptTypedText(U(c.typed), error), c.accepted) << c.typed;
        EXPECT_EQ(error.isEmpty(), c.accepted) << c.typed;
        if (c.accepted)
            row->SetValue(row->GetValue());  // what the window does after an edit
        EXPECT_EQ(row->Text, U(c.shownAfter)) << c.typed;
    }
}

// Typing the mask back counts as no change. Set as DWord 4321, the password still reads back as
// Int32 4321. The GPRS row keeps its hidden password and other fields while taking the new access
// point from u:********@apn2.
TEST(ParamRows, SecretsAreMaskedAndAMaskChangesNothing) {
    TC65PasswordRow password;
    password.SetValue(TParamValue::DWord(4321));
    EXPECT_EQ(password.DisplayText(), kPasswordMask);
    QString error;
    ASSERT_TRUE(password.AcceptTypedText(kPasswordMask, error));
    EXPECT_EQ(password.GetValue(), TParamValue::Int32(4321));

    TC65GprsRow gprs;
    gprs.SetValue(TParamValue::String(U("bearer_type=gprs;access_point=apn;username=u;password=secret;dns=1.1.1.1")));
    EXPECT_EQ(gprs.DisplayText(), U("u:********@apn"));
    EXPECT_FALSE(gprs.DisplayText().contains(U("secret")));
    ASSERT_TRUE(gprs.AcceptTypedText(U("u:********@apn2"), error));
    EXPECT_EQ(gprs.GetValue().Text(), U("bearer_type=gprs;access_point=apn2;username=u;password=secret;dns=1.1.1.1"));
}

// Plays the dialog's part: Execute reports OK or cancel as configured, GetText yields the chosen
// text or nothing, and given records what the row passed to SetText.
class TFakeEditor : public IValueEditor {
public:
    TFakeEditor(bool executes, std::optional<QString> chosen) : executes_(executes), chosen_(std::move(chosen)) {}
    void SetText(const QString& text) override { given = text; }
    bool GetText(QString& text) override {
        if (!chosen_)
            return false;
        text = *chosen_;
        return true;
    }
    bool Execute() override { return executes_; }
    QString given;

private:
    bool executes_;
    std::optional<QString> chosen_;
};

// The timeout row asks the factory for a Duration editor. It reports a change only when the dialog
// ends with OK, supplies a text, and that text differs from the row's current one.
TEST(ParamRows, ValueEditorResult) {
    struct TEditorCase {
        bool executes;
        std::optional<QString> chosen;
        bool changed;
        const char* text;
    };
    const TEditorCase cases[] = {
        {true, U("2 с"), true, "2 с"},
        {false, U("2 с"), false, "1 с"},     // cancelled
        {true, std::nullopt, false, "1 с"},  // OK with nothing chosen keeps the value
        {true, U("1 с"), false, "1 с"},      // the same text is no change
    };
    for (const TEditorCase& c : cases) {
        TC65TimeoutRow row;
        row.Text = U("1 с");
        TValueEditorKind asked{};
        TFakeEditor* made = nullptr;
        const TValueEditorFactory factory = [&](TValueEditorKind kind) {
            asked = kind;
            auto editor = std::make_unique<TFakeEditor>(c.executes, c.chosen);
            made = editor.get();
            return editor;
        };
        EXPECT_EQ(row.RunValueEditor(factory), c.changed);
        EXPECT_EQ(row.Text, U(c.text));
        EXPECT_EQ(asked, TValueEditorKind::Duration);
    }
    // A factory that returns null, or an empty factory, makes RunValueEditor report no change for
    // the alarm row.
    TC65AlarmRow alarm;
    EXPECT_FALSE(alarm.RunValueEditor([](TValueEditorKind) { return nullptr; }));
    EXPECT_FALSE(alarm.RunValueEditor({}));
}

}  // namespace
