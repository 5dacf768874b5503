// The value-editor dialogs, each loaded with SetText, confirmed without a
// change or after the operator's action, and read with GetText; with the
// plain logic underneath where it decides more than the dialog shows.
#include "params/CheckListForms.h"
#include "params/ConnectionForms.h"
#include "params/LightingForms.h"
#include "params/TimeServersForm.h"
#include "params/TimeZoneText.h"
#include "params/ValueEditors.h"

#include "ChildProcess.h"
#include "NonRegularFiles.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "WidgetApplication.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Dialog texts here include Cyrillic, so literals are read as UTF-8.
QString U(const char* text) { return QString::fromUtf8(text); }

// SetText, the operator's action, GetText: nothing when GetText refuses.
template <typename TDialog>
std::optional<QString> RoundTrip(TDialog& dialog, const QString& text, const std::function<void(TDialog&)>& act = {}) {
    dialog.SetText(text);
    if (act)
        act(dialog);
    QString result;
    // A refusing GetText becomes nullopt, so cases can tell "no value" apart from an empty string.
    if (!dialog.GetText(result))
        return std::nullopt;
    return result;
}

class ValueEditors : public ::testing::Test {
protected:
    // The widget application must exist before any dialog below is constructed, so it is ensured
    // before each test.
    void SetUp() override { App(); }
    // Records each box instead of showing it; shared by the tests that hand it to their dialogs,
    // so its counts add up over one test.
    TScriptedMessageBoxes boxes;
};

TEST_F(ValueEditors, GprsConnection) {
    struct TCase {
        const char* text;
        int profile;  // chosen after loading; -1 none
        const char* back;
    } cases[] = {
        {"user:secret@apn.example", -1, "user:secret@apn.example"},
        {"apn.example", -1, "apn.example"},
        {"a:b:c@apn", -1, "a:b:c@apn"},           // the last colon splits user and password
        {"user:pw@apn", 3, "internet.tele2.ru"},  // TELE2 clears user and password
        {"", 0, "kqv:kqv@internet.mts.ru"},
        {"bad form@", -1, ""},  // does not match: all three empty
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh dialog per case, so no profile or text carries over.
        TSocketForm dialog(DefaultGprsProfiles());
        EXPECT_EQ(dialog.ePassword->echoMode(), QLineEdit::Password);
        // No profile is chosen on opening; only the loaded text decides the result.
        EXPECT_EQ(dialog.cbProfile->currentIndex(), -1);
        const auto result = RoundTrip<TSocketForm>(dialog, U(c.text), [&](TSocketForm& d) {
            // Emits activated directly, as an operator's pick would. Profile 3 drops user and
            // password, and profile 0 fills all three into an empty text.
            if (c.profile >= 0)
                d.cbProfile->activated(c.profile);
        });
        EXPECT_EQ(result, U(c.back));
    }
}

TEST_F(ValueEditors, SerialMode) {
    struct TCase {
        const char* text;
        const char* chosen;  // items chosen after loading, "" for none
        std::optional<const char*> back;
    } cases[] = {
        {"115200 8E1", "", "115200 8E1"},       {"9600 8N2", "", std::nullopt},  // no choice: the row keeps its value
        {"9600 8N2", "9600 ", "9600 "},                                          // only the rate chosen: what is chosen
        {"9600 8N2", "19200 7O1", "19200 7O1"},                                  // the operator chooses everything
        {"9600 8n1", "", std::nullopt},                                          // lower-case parity does not match
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        TCommForm dialog;
        const auto result = RoundTrip<TCommForm>(dialog, U(c.text), [&](TCommForm& d) {
            const QString chosen = U(c.chosen);
            if (chosen.isEmpty())
                return;
            // For "19200 7O1": rate "19200" before the blank, bits "7" after it, parity "O"
            // lowered to "o", stop bits "1" from the last character.
            SelectComboItem(d.cbBaudrate, chosen.section(u' ', 0, 0));
            SelectComboItem(d.cbBitsPerChar, chosen.mid(chosen.indexOf(u' ') + 1, 1));
            SelectComboItem(d.cbParity, chosen.mid(chosen.indexOf(u' ') + 2, 1).toLower());  // case ignored
            SelectComboItem(d.cbStopBits, chosen.right(1));
        });
        // nullopt means GetText refused, so the row keeps its old value.
        EXPECT_EQ(result, c.back ? std::optional<QString>(U(*c.back)) : std::nullopt);
    }
}

TEST_F(ValueEditors, ZoneTextsOffsetsAndOrder) {
    struct TCase {
        const char* display;
        std::optional<const char*> listed;
        int64_t offset;
    } cases[] = {
        {"(UTC+03:00) Moscow", "(GMT+03:00) Moscow", 10800000},
        {"(UTC) Coordinated Universal Time", "(GMT+00:00) Coordinated Universal Time", 0},
        {"UTC+5", std::nullopt, 0},  // becomes "(UTC+5", not listed
        {"(utc-03:30) Newfoundland", "(GMT-03:30) Newfoundland", -12600000},
        {"(GMT+05:45) Kathmandu", "(GMT+05:45) Kathmandu", 20700000},
        {"(GMT+3:00) short hour", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.display);
        const auto listed = NormaliseZoneText(U(c.display));
        // UTC and lower-case utc are rewritten as GMT with a two-digit hour; "UTC+5" and a
        // one-digit hour are not listed.
        EXPECT_EQ(listed, c.listed ? std::optional<QString>(U(*c.listed)) : std::nullopt);
        if (listed) {
            // Offsets are in milliseconds: 3 h 30 min gives 12600000, and 5 h 45 min gives
            // 20700000.
            EXPECT_EQ(GmtOffsetOfZone(*listed), c.offset);
        }
    }
    // Letters where the hours should be give an offset of 0.
    EXPECT_EQ(GmtOffsetOfZone(U("(GMT+ab:00) x")), 0);
    QStringList zones = {U("(GMT+13:00) b"), U("(GMT+00:00) z"), U("(GMT-12:00) c"), U("(GMT+00:00) a")};
    // Sorted by offset first, then by text: the two +00:00 zones order a before z.
    SortZones(zones);
    EXPECT_EQ(zones, QStringList({U("(GMT-12:00) c"), U("(GMT+00:00) a"), U("(GMT+00:00) z"), U("(GMT+13:00) b")}));
}

TEST_F(ValueEditors, TimeZoneDialog) {
    struct TCase {
        const char* text;
        std::optional<const char*> back;
    } cases[] = {
        {"GMT+03:00", "GMT+03:00"},  {"GMT+05:45", "GMT+05:45"}, {"GMT-12:00", "GMT-12:00"},
        {"GMT+14:00", "GMT+14:00"},  {"GMT+3:00", std::nullopt},  // one hour digit: nothing selected
        {"GMT+01:23", std::nullopt},                              // no zone has it
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        TTimeZoneForm dialog(2025);
        // The text must match a listed offset exactly; "GMT+3:00" and the unlisted +01:23 leave
        // nothing selected, so GetText refuses.
        EXPECT_EQ(RoundTrip<TTimeZoneForm>(dialog, U(c.text)),
                  c.back ? std::optional<QString>(U(*c.back)) : std::nullopt);
    }
    TTimeZoneForm dialog(2025);
    dialog.SetText(U("GMT+03:00"));
    const QString selected = dialog.lbTimeZones->currentItem()->text();
    EXPECT_EQ(GmtOffsetOfZone(selected), 10800000);
    // Several zones share +03:00; SetText must select the first of them in the list.
    EXPECT_EQ(dialog.lbTimeZones->row(dialog.lbTimeZones->currentItem()),
              dialog.lbTimeZones->row(dialog.lbTimeZones->findItems(U("(GMT+03:00)"), Qt::MatchStartsWith).first()))
        << "the first zone of the offset";
}

TEST_F(ValueEditors, RegistersAndAlarmEvents) {
    struct TCase {
        const char* text;
        const char* back;
    } registers[] = {{"5;1;3", "1;3;5"}, {"7;0;x", ""}, {"", ""}, {"1;1;6", "1;6"}};
    for (const TCase& c : registers) {
        SCOPED_TRACE(c.text);
        TRegModesEditor dialog;
        EXPECT_EQ(RoundTrip<TRegModesEditor>(dialog, U(c.text)), U(c.back));
    }
    TRegModesEditor form;
    ASSERT_EQ(form.List()->count(), 6);
    EXPECT_EQ(form.List()->item(0)->text(), U("1: Включение, выключение, перезапуск"));
    // The window manager writes the title in bold beside its buttons; at
    // 380 pixels it read "Регистраторы с при…льным сохранением".
    QFont bold = form.font();
    bold.setBold(true);
    // The bold title plus 100 pixels for the window buttons must fit within the minimum width.
    EXPECT_GE(form.minimumWidth(), QFontMetrics(bold).horizontalAdvance(form.windowTitle()) + 100)
        << "room for the whole title";

    const TCase alarms[] = {
        {"5001;3001;9999", "3001;5001"}, {"3001;;3002", "3001;3002"}, {"", ""}, {"05001;3001 ", ""}};
    for (const TCase& c : alarms) {
        SCOPED_TRACE(c.text);
        TECodesForm dialog;
        EXPECT_EQ(RoundTrip<TECodesForm>(dialog, U(c.text)), U(c.back));
    }
    TECodesForm codes;
    // The list holds 29 event codes; item 12 is checked by its caption.
    ASSERT_EQ(codes.List()->count(), 29);
    EXPECT_EQ(codes.List()->item(12)->text(), U("Включение устройства"));
    // SetText ticks, never unticks
    codes.SetText(U("3001"));
    codes.SetText(U("3002"));
    QString both;
    codes.GetText(both);
    EXPECT_EQ(both, U("3001;3002"));
}

TEST_F(ValueEditors, Brightness) {
    struct TCase {
        const char* text;
        std::array<int, 4> bars;
        bool recommended;
        const char* back;
    } cases[] = {
        {"250;200;200;175", {10, 8, 8, 7}, false, "250;200;200;175"},
        {"180;0;50;250", {7, 0, 2, 10}, false, "175;0;50;250"},
        {"255;255;255;255", {10, 10, 10, 10}, false, "255;255;255;255"},  // the bar stays: the text stays
        {"250;200;200", {10, 10, 10, 10}, false, "250;250;250;250"},      // three fields: start values
        {"-30;400;0;0", {0, 10, 0, 0}, false, "0;400;0;0"},
        {"1;2;3;4;5", {0, 0, 0, 0}, true, "250;200;200;175"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        TBrigtnessLevel dialog(boxes);
        const auto result = RoundTrip<TBrigtnessLevel>(dialog, U(c.text), [&](TBrigtnessLevel& d) {
            std::array<int, 4> bars{};
            for (size_t i = 0; i < 4; ++i)
                bars[i] = d.TrackBars[i]->value();
            EXPECT_EQ(bars, c.bars);
            // Five fields load no start values, so every bar stays 0 until Recommended fills the
            // recommended set.
            if (c.recommended)
                d.Recommended();
        });
        EXPECT_EQ(result, U(c.back));
    }
    // a moved bar shows its value; a typed field goes back as typed
    TBrigtnessLevel dialog(boxes);
    dialog.TrackBars[1]->setValue(3);
    EXPECT_EQ(dialog.Edits[1]->text(), U("75"));
    dialog.Edits[2]->setText(U("1x"));
    // setText does not emit textEdited, so the signal is emitted by hand to act as typing.
    dialog.Edits[2]->textEdited(U("1x"));
    QString typed;
    dialog.GetText(typed);
    // Only field 2 was moved and field 3 typed; fields 1 and 4 keep their start value 250.
    EXPECT_EQ(typed, U("250;75;1x;250"));
    // a field that is no number: the conversion error, and the dialog stays shut
    TBrigtnessLevel refused(boxes);
    refused.SetText(U("250;abc;200;175"));
    // The box appears at SetText, before the dialog is ever executed.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, U("«abc» не является целым числом."));
    // Execute refuses to open while a loaded field failed to convert.
    EXPECT_FALSE(refused.Execute());
}

TEST_F(ValueEditors, Holidays) {
    enum class TAct { None, Add, Delete, Select, Type };
    struct TStep {
        TAct act;
        const char* day;
        const char* month;
        int type;  // the type for Add and Type, the row for Delete and Select
    };
    struct TCase {
        const char* what;
        const char* text;
        std::vector<TStep> steps;
        const char* back;
        int count;
        int errors;
    } cases[] = {
        {"empty", "", {}, "", 0, 0},
        {"added in date order", "1.1.0;8.3.0", {{TAct::Add, "23", "2", 3}}, "1.1.0;23.2.3;8.3.0", 3, 0},
        {"same date replaces the type",
         "1.1.0;8.3.0",
         {{TAct::Add, "23", "2", 3}, {TAct::Add, "1", "1", 1}},
         "1.1.1;23.2.3;8.3.0",
         3,
         0},
        {"empty piece kept as a row", "1.1.0;;7.1.0", {}, "1.1.0;7.1.0", 3, 0},
        {"adding past an empty row", "1.1.0;;7.1.0", {{TAct::Add, "5", "1", 2}}, "1.1.0;5.1.2;7.1.0", 4, 0},
        {"first entry of an empty list", "", {{TAct::Add, "31", "12", 0}}, "31.12.0", 1, 0},
        {"at the end", "1.1.0", {{TAct::Add, "2", "1", 0}}, "1.1.0;2.1.0", 2, 0},
        {"delete below the entries", "1.1.0", {{TAct::Delete, "", "", 5}}, "1.1.0", 1, 0},
        {"delete the second", "1.1.0;2.1.0;3.1.0", {{TAct::Delete, "", "", 1}}, "1.1.0;3.1.0", 2, 0},
        {"more than two dots keep three fields", "1.2.3.4;5.6.7", {}, "1.2.3;5.6.7", 2, 0},
        {"a day that is no number", "1.1.0", {{TAct::Add, "x", "1", 0}}, "1.1.0", 1, 1},
        {"a row date that is no number", "x.1.0", {{TAct::Add, "2", "1", 0}}, "x.1.0", 1, 1},
        {"out-of-range dates pass", "", {{TAct::Add, "45", "13", 3}}, "45.13.3", 1, 0},
        {"months far past 12 still order", "2.85555555.0", {{TAct::Add, "1", "1", 0}}, "1.1.0;2.85555555.0", 2, 0},
        {"retype the selected row",
         "1.1.0;2.1.0",
         {{TAct::Select, "", "", 1}, {TAct::Type, "", "", 2}},
         "1.1.0;2.1.2",
         2,
         0},
        {"incomplete rows are not sent", "1.1;2.1.0;.", {}, "2.1.0", 3, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder per case, so the error count below belongs to that case alone.
        TScriptedMessageBoxes messages;
        THolidays dialog(messages);
        const auto result = RoundTrip<THolidays>(dialog, U(c.text), [&](THolidays& d) {
            for (const TStep& step : c.steps) {
                switch (step.act) {
                case TAct::Add:
                    d.Edit1->setText(U(step.day));
                    d.Edit2->setText(U(step.month));
                    d.ComboBox1->setCurrentIndex(step.type);
                    // Adds the date from the two fields with the combo's type, in date order. An
                    // equal date only replaces the type, and a day that is no number shows one
                    // box.
                    d.AddClicked();
                    break;
                case TAct::Delete:
                    // Deleting a row past the last entry leaves the list as it was.
                    d.SelectRow(step.type);
                    d.DeleteClicked();
                    break;
                case TAct::Select: d.SelectRow(step.type); break;
                case TAct::Type:
                    d.ComboBox1->setCurrentIndex(step.type);
                    // Called directly after setting the index, as the operator's choice would
                    // trigger it; it retypes the selected row.
                    d.TypeChanged(step.type);
                    break;
                case TAct::None: break;
                }
            }
        });
        EXPECT_EQ(result, U(c.back));
        // Count includes empty and incomplete rows, which stay in the grid though GetText leaves
        // them out.
        EXPECT_EQ(dialog.List().Count(), c.count);
        EXPECT_EQ(dialog.Label5->text(), U("Всего дней : %1").arg(c.count));
        // Each refused entry showed exactly one box.
        EXPECT_EQ(int(messages.Shown().size()), c.errors);
    }
    // a list longer than the old grid's 63 rows loads and grows whole
    QStringList many;
    for (int i = 1; i <= 80; ++i)
        many << QStringLiteral("%1.%2.0").arg((i - 1) % 28 + 1).arg((i - 1) / 28 + 1);
    TScriptedMessageBoxes messages;
    THolidays dialog(messages);
    dialog.SetText(many.join(u';'));
    dialog.Edit1->setText(U("1"));
    dialog.Edit2->setText(U("12"));
    dialog.AddClicked();
    QString text;
    dialog.GetText(text);
    EXPECT_EQ(text, many.join(u';') + U(";1.12.0"));
    // selecting a row loads its date and type; a picked date fills the fields
    dialog.SetText(U("23.2.3"));
    dialog.SelectRow(0);
    EXPECT_EQ(dialog.Edit1->text(), U("23"));
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 3);
    // Picking a date fills the day and month fields: 8 March gives 8 and 3.
    dialog.DateTimePicker1->setDate(QDate(2025, 3, 8));
    EXPECT_EQ(dialog.Edit1->text(), U("8"));
    EXPECT_EQ(dialog.Edit2->text(), U("3"));
}

TEST_F(ValueEditors, TimeServerTextsAndMoves) {
    struct TCase {
        const char* text;
        const char* back;
    } cases[] = {
        {"sntp:a;;time-udp:b:c;time-tcp:d", "sntp:a;time-tcp:d"},
        {"", ""},
        {";;", ""},
        {"x", ""},
        {"sntp:a;sntp:b", "sntp:a;sntp:b"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Pieces need exactly one protocol and one host: empty pieces, "x" without a colon and
        // "time-udp:b:c" with two colons are dropped.
        EXPECT_EQ(ComposeTimeServers(ParseTimeServers(U(c.text))), U(c.back));
    }
    struct TMove {
        const char* what;
        bool up;
        std::vector<bool> selected;
        const char* order;
        std::vector<bool> after;
    } moves[] = {
        {"rows 2 and 3 up", true, {false, true, true, false}, "bcad", {true, true, false, false}},
        {"first selected: nothing", true, {true, false, true, false}, "abcd", {true, false, true, false}},
        {"rows 1 and 3 down", false, {true, false, true, false}, "badc", {false, true, false, true}},
        {"last selected: nothing", false, {false, false, false, true}, "abcd", {false, false, false, true}},
    };
    for (const TMove& m : moves) {
        SCOPED_TRACE(m.what);
        std::vector<TTimeServerEntry> rows = {
            {U("sntp"), U("a")}, {U("sntp"), U("b")}, {U("sntp"), U("c")}, {U("sntp"), U("d")}};
        // Returns the selection after the move, which travels with its rows. A selected row at the
        // edge blocks the whole move: with rows 1 and 3 selected, "up" changes nothing.
        const auto selected = m.up ? MoveSelectedUp(rows, m.selected) : MoveSelectedDown(rows, m.selected);
        QString order;
        for (const auto& row : rows)
            order += row.Host;
        EXPECT_EQ(order, U(m.order));
        EXPECT_EQ(selected, m.after);
    }
    // Each host holds a character that would break the list text, or is empty.
    for (const char* bad : {"a;b", "a:b", "a b", "a\tb", "a\x01", ""})
        EXPECT_FALSE(TimeServerEntryProblem({U("sntp"), U(bad)}).isEmpty()) << bad;
    EXPECT_TRUE(TimeServerEntryProblem({U("sntp"), U("ntp.example.org")}).isEmpty());
    // Only protocols the editor offers pass; ntp is not one of them.
    EXPECT_FALSE(TimeServerEntryProblem({U("ntp"), U("ntp.example.org")}).isEmpty()) << "a protocol not offered";
}

// Control characters and blanks as XML writes them into an attribute.
QString XmlAttribute(const QString& text) {
    // XML parsers turn literal tabs and newlines in an attribute into blanks. Writing control
    // characters, format characters and the no-break space as numeric references makes the
    // catalogue carry the host exactly as the case gives it.
    QString escaped;
    for (const QChar c : text.toHtmlEscaped())
        escaped += c.unicode() < 0x20 || c.category() == QChar::Other_Format || c.unicode() == 0xA0
                       ? QStringLiteral("&#%1;").arg(c.unicode())
                       : QString(c);
    return escaped;
}

// An entry the editor refuses when typed is refused the same way whichever
// way it comes: typed in the new-server dialog, edited in place, listed in
// a region of the catalogue or in its recommended list.
TEST_F(ValueEditors, EveryWayIntoTheTimeServerListRefusesTheSameEntries) {
    struct TCase {
        const char* protocol;
        const char* host;
        bool hostRefused;  // false: only the protocol is wrong
    } cases[] = {
        {"sntp", "two words", true},       {"sntp", "tab\there", true},    {"sntp", "nbsp\u00a0here", true},
        {"sntp", "zero\u200bwidth", true}, {"sntp", "line\nfeed", true},   {"sntp", "", true},
        {"time-tcp", "end ", true},        {"ntp", "good.example", false},
    };
    QTemporaryDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.protocol << ":" << c.host);
        const TTimeServerEntry bad{U(c.protocol), U(c.host)};
        EXPECT_FALSE(TimeServerEntryProblem(bad).isEmpty());
        TScriptedMessageBoxes messages;

        // typed
        TAddTimeServerForm add(messages);
        // Protocols the combo does not offer, such as ntp, cannot be typed, so that part is
        // skipped.
        const int protocol = add.cbProtocol->findText(bad.Protocol);
        if (protocol >= 0) {
            add.cbProtocol->setCurrentIndex(protocol);
            add.eServer->setText(bad.Host);
            add.accept();
            // accept with a refused entry leaves the dialog rejected and shows one box.
            EXPECT_EQ(add.result(), QDialog::Rejected);
            EXPECT_EQ(messages.Shown().size(), 1u);
        }

        // a region and the recommended list of the catalogue
        const QString catalogue = dir.filePath(U("sntp-servers.xml"));
        // The catalogue lists the bad entry in the recommended list and in a region, each beside a
        // good one.
        WriteFile(catalogue, QStringLiteral("<serverlist recommended=\"%1;sntp:good.example\"><region name=\"Р\">"
                                            "<server name=\"плохой\" host=\"%2\"/>"
                                            "<server name=\"хороший\" host=\"good.example\"/></region></serverlist>")
                                 .arg(XmlAttribute(bad.Protocol + u':' + bad.Host), XmlAttribute(bad.Host))
                                 .toUtf8());
        TTimeServersForm dialog(catalogue, messages);
        ASSERT_EQ(dialog.Catalogue().Count(), 1);
        // A refused host is left out of the region. When only the protocol is wrong, both servers
        // stay, since regions carry hosts only.
        EXPECT_EQ(dialog.Catalogue().Items(0)->Count(), c.hostRefused ? 1 : 2);
        EXPECT_EQ(dialog.Catalogue().Recommended, U("sntp:good.example"));
        // Recommended replaces the list with the recommended entries that passed, leaving
        // sntp:good.example as the only row.
        dialog.RecommendedClicked();
        QString text;
        dialog.GetText(text);
        EXPECT_EQ(text, U("sntp:good.example")) << "what OK would write to the controller";

        // edited in place (only the host can be)
        if (protocol >= 0) {
            const size_t boxesBefore = messages.Shown().size();
            dialog.List->topLevelItem(0)->setText(1, bad.Protocol);
            // The protocol column is set first, then the host. The refused host shows one box and
            // the cell goes back to good.example.
            dialog.List->topLevelItem(0)->setText(0, bad.Host);
            EXPECT_EQ(messages.Shown().size(), boxesBefore + 1);
            EXPECT_EQ(dialog.List->topLevelItem(0)->text(0), U("good.example"));
        }

        // added through the dialog's hook
        dialog.AskNewServer = [&](QWidget*, QString& protocol, QString& server) {
            protocol = bad.Protocol;
            server = bad.Host;
            return true;
        };
        dialog.AddClicked();
        EXPECT_EQ(dialog.List->topLevelItemCount(), 1);
    }
}

// A catalogue that is no regular file once froze the editor for good (a
// FIFO) or ate memory without end (/dev/zero): now one box names it and the
// editor works without a catalogue. Each dialog is made in a child process
// with a time limit, so a freeze fails the test.
TEST_F(ValueEditors, TimeServerDialogRefusesACatalogueThatIsNoRegularFile) {
    for (const TNonRegularFileCase& c : kNonRegularFiles) {
        SCOPED_TRACE(c.name);
        // A fresh directory per case, so each kind is made at the same file name.
        QTemporaryDir dir;
        const QString catalogue = dir.filePath(U("sntp-servers.xml"));
        ASSERT_TRUE(MakeNonRegularFile(catalogue, c.kind));
        const TChildRun run = RunInChild(
            [&] {
                TScriptedMessageBoxes messages;
                TTimeServersForm dialog(catalogue, messages);
                dialog.SetText(U("sntp:one.example"));
                QString text;
                dialog.GetText(text);
                // Returns the boxes, then the catalogue's region count, then the list text, hence
                // three lines.
                return messages.Lines() << QString::number(dialog.Catalogue().Count()) << text;
            },
            {std::nullopt, 20000});
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        ASSERT_EQ(run.Lines.size(), 3);
        EXPECT_TRUE(run.Lines[0].startsWith(
            U("error: Список серверов точного времени «sntp-servers.xml» не загружен: это не обычный файл")))
            << run.Lines[0].toStdString();
        EXPECT_EQ(run.Lines[1], U("0"));
        // The editor still takes and returns entries with no catalogue loaded.
        EXPECT_EQ(run.Lines[2], U("sntp:one.example"));
        // Opening the catalogue must leave the special file as it was.
        EXPECT_TRUE(IsStillNonRegularFile(catalogue, c.kind));
    }
}

// After the box that refuses a typed name, the operator corrects the name:
// the focus is back in its field, not on OK, which the click left it on.
TEST_F(ValueEditors, ARefusedServerNameTakesTheFocusBackToItsField) {
    for (const char* host : {"ntp;1", "a:b", "two words"}) {
        SCOPED_TRACE(host);
        TAddTimeServerForm add(boxes);
        add.eServer->setText(U(host));
        // OK is found by its object name; the click goes through the button, as an operator's
        // would.
        auto* ok = add.findChild<QPushButton*>(QStringLiteral("OkButton"));
        ASSERT_NE(ok, nullptr);
        // Focus is put on OK first, so the check below shows the box's refusal moved it back.
        ok->setFocus();
        ok->click();
        EXPECT_NE(add.result(), QDialog::Accepted);
        EXPECT_EQ(add.focusWidget(), add.eServer);
    }
    // One box per refused host, all in the fixture's recorder.
    EXPECT_EQ(boxes.Shown().size(), 3u);
}

TEST_F(ValueEditors, TimeServerDialog) {
    QTemporaryDir dir;
    const QString catalogue = dir.filePath(U("sntp-servers.xml"));
    // One.Example in the first region and one.example in the second share a host in different
    // case.
    WriteFile(catalogue, U("<serverlist recommended=\"sntp:one.example;time-tcp:two.example\">"
                           "<region name=\"Первый\"><server name=\"Сервер один\" host=\"One.Example\"/>"
                           "<server name=\"Второй в первом\" host=\"two.example\"/></region>"
                           "<region name=\"Второй\"><server name=\"Дубль\" host=\"one.example\"/></region>"
                           "</serverlist>")
                             .toUtf8());
    TScriptedMessageBoxes messages;
    TTimeServersForm dialog(catalogue, messages);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_FALSE(dialog.Recommended->isHidden());
    dialog.SetText(U("sntp:ONE.EXAMPLE;time-udp:other"));
    ASSERT_EQ(dialog.List->topLevelItemCount(), 2);
    // The lookup ignores case, and the first region listed wins; a host not in the catalogue gets
    // an empty name column.
    EXPECT_EQ(dialog.List->topLevelItem(0)->text(2), U("Сервер один")) << "first region, case ignored";
    EXPECT_EQ(dialog.List->topLevelItem(1)->text(2), QString());
    // SetText appends
    dialog.SetText(U("sntp:two.example"));
    QString text;
    dialog.GetText(text);
    EXPECT_EQ(text, U("sntp:ONE.EXAMPLE;time-udp:other;sntp:two.example"));
    // up with rows 2 and 3 selected
    dialog.List->topLevelItem(1)->setSelected(true);
    dialog.List->topLevelItem(2)->setSelected(true);
    dialog.UpClicked();
    dialog.GetText(text);
    EXPECT_EQ(text, U("time-udp:other;sntp:two.example;sntp:ONE.EXAMPLE"));
    // Both moved rows are still selected, so Delete removes them and leaves ONE.EXAMPLE.
    dialog.DeleteClicked();
    dialog.GetText(text);
    EXPECT_EQ(text, U("sntp:ONE.EXAMPLE"));
    // added by hand; a host that would split is refused when edited in place
    dialog.AskNewServer = [](QWidget*, QString& protocol, QString& server) {
        protocol = U("time-tcp");
        server = U("added.example");
        return true;
    };
    dialog.AddClicked();
    dialog.List->topLevelItem(1)->setText(0, U("bad;host"));
    // The refused in-place edit shows one box and keeps added.example.
    ASSERT_EQ(messages.Shown().size(), 1u);
    dialog.GetText(text);
    EXPECT_EQ(text, U("sntp:ONE.EXAMPLE;time-tcp:added.example"));
    dialog.List->topLevelItem(1)->setText(0, U("two.example"));
    // A host that is in the catalogue takes its name into the third column once edited.
    EXPECT_EQ(dialog.List->topLevelItem(1)->text(2), U("Второй в первом"));
    // public servers come as sntp; the recommended list replaces the list
    dialog.SelectPublicServers = [](QWidget*, const THostsHierarchy& hierarchy) {
        TTimeServersListForm list(hierarchy);
        list.Tabs->setCurrentIndex(1);
        list.List->topLevelItem(0)->setSelected(true);
        return list.ChosenText();
    };
    dialog.PublicClicked();
    dialog.GetText(text);
    // The public pick is appended with sntp. The edited row kept time-tcp, since an in-place edit
    // changes only the host.
    EXPECT_EQ(text, U("sntp:ONE.EXAMPLE;time-tcp:two.example;sntp:one.example"));
    dialog.RecommendedClicked();
    dialog.GetText(text);
    // Recommended replaces the whole list with the catalogue's recommended attribute.
    EXPECT_EQ(text, U("sntp:one.example;time-tcp:two.example"));
    // a new server's host is checked before the dialog closes
    TAddTimeServerForm add(messages);
    // sntp is the protocol offered first.
    EXPECT_EQ(add.cbProtocol->currentText(), U("sntp"));
    add.eServer->setText(U("a:b"));
    add.accept();
    EXPECT_EQ(add.result(), QDialog::Rejected);
    // The colon host shows a second box in the same recorder and keeps the dialog open.
    EXPECT_EQ(messages.Shown().size(), 2u);
}

TEST_F(ValueEditors, EveryKindHasItsDialog) {
    for (TValueEditorKind kind :
         {TValueEditorKind::Duration, TValueEditorKind::Gprs, TValueEditorKind::Serial, TValueEditorKind::TimeZone,
          TValueEditorKind::RegModes, TValueEditorKind::AlarmEvents, TValueEditorKind::Brightness,
          TValueEditorKind::Holidays, TValueEditorKind::TimeServers})
        EXPECT_TRUE(CreateValueEditor(kind, TValueEditorSettings{}, boxes)) << int(kind);
}

}  // namespace
