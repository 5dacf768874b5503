/*
 * Tests TParamsWindowLogic, the widget-free logic behind the parameter window, against a fake
 * controller and a scripted UI that records questions, errors and infos. Open builds the logic for
 * a version and a service flag, points the environment's link settings at the fake controller and
 * builds the inspector rows before handing it out. IndexOf and Type reach rows by parameter id the
 * way an editor would. The tests check which rows exist per version, version reading and the
 * newer-userware warning, decoding of reads and byte-exact writes with their re-reads, write
 * refusals, the restart question, the summer-time clock shift, the duration menu, export and
 * import. Tests that talk to the fake link read Payloads(0, 0) for reads and Payloads(0, 2) for
 * writes.
 */
#include "FakeController.h"
#include "QtPrinters.h"
#include "TraceCapture.h"

#include "text/ConnectionText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

constexpr int32_t kVersion394 = 3090400;

class ParamsWindowLogicTest : public ::testing::Test {
protected:
    TFakeController controller;
    TScriptedUi ui;
    TSelectedState state;

    std::unique_ptr<TParamsWindowLogic> Open(int32_t version = kVersion394, bool service = false,
                                             TParamsEnvironment environment = {}) {
        // Set whatever environment is passed in, so every logic shares the fake controller's
        // protocol settings, which the restart test checks after the write.
        environment.LinkSettings = &controller.settings;
        auto logic = std::make_unique<TParamsWindowLogic>(controller, state, service, version, ui, ui, environment);
        // Rows exist only after BuildInspector, so every lookup by id depends on this call.
        logic->BuildInspector();
        return logic;
    }

    int IndexOf(TParamsWindowLogic& logic, uint8_t id) { return logic.RowIndex(logic.FindParamRow(id)); }

    // Only checks that the text is taken. Range and format refusals come later, at WriteToDevice,
    // as the refusal test shows.
    void Type(TParamsWindowLogic& logic, uint8_t id, const char* text) {
        QString error;
        ASSERT_TRUE(logic.AcceptTypedText(IndexOf(logic, id), U(text), error)) << error.toStdString();
    }
};

// Category captions in row order, which the plan test compares with the order of ParamGroupNames.
QStringList Categories(const TParamsWindowLogic& logic) {
    QStringList captions;
    for (const auto& row : logic.Rows())
        if (row->IsCategory())
            captions << row->Caption;
    return captions;
}

TEST_F(ParamsWindowLogicTest, RowPlanFollowsVersionAndServiceFlag) {
    struct TPlanCase {
        int32_t version;
        bool service;
        std::vector<uint8_t> present;
        std::vector<uint8_t> absent;
    };
    const TPlanCase cases[] = {
        // 92 and 106 come with 3.0.0 and 3.0.2; 2 and 20 ended with 1.1.4; 25 is service-only
        {2000600, false, {1, 70, 74, 90, 72}, {2, 20, 91, 92, 106, 25, 118, 31}},
        {2000600, true, {25, 1, 90}, {92, 118, 2}},
        {3000000, false, {92, 94, 98, 90, 6}, {25, 106, 2}},
        {3000000, true, {25, 92}, {106, 118}},
        {3090400, false, {180, 181, 153, 123}, {182, 183, 25, 130, 90, 6, 147}},
        {3090400, true, {182, 183, 188, 130}, {189, 147}},
    };
    // Each case is checked on a fresh logic, against the ids of the rows it built.
    for (const TPlanCase& c : cases) {
        const auto logic = Open(c.version, c.service);
        const auto ids = RowIds(*logic);
        for (uint8_t id : c.present)
            EXPECT_TRUE(ids.contains(id)) << c.version << " service " << c.service << " id " << int(id);
        for (uint8_t id : c.absent)
            EXPECT_FALSE(ids.contains(id)) << c.version << " service " << c.service << " id " << int(id);
        // every category holds at least one row, in group order
        const QStringList groups = ParamGroupNames();
        // Starting below every index makes a caption missing from ParamGroupNames fail. The strict
        // increase also rules out a category appearing twice.
        int last = -1;
        for (const QString& caption : Categories(*logic)) {
            EXPECT_GT(groups.indexOf(caption), last);
            last = static_cast<int>(groups.indexOf(caption));
        }
        // The caption ends in a space and must match exactly. The category is present only from
        // 3090302 and only with the service flag.
        EXPECT_EQ(Categories(*logic).contains(U("Режим тестирования ")), c.version >= 3090302 && c.service);
    }
}

TEST_F(ParamsWindowLogicTest, RowsTakeNameWritableFlagAndOrder) {
    const auto logic = Open();
    const TParamRow* clock = logic->FindParamRow(0);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->Caption, U("Дата и время"));
    EXPECT_FALSE(clock->ReadOnly);
    EXPECT_EQ(clock->Mark, TRowMark::Unchanged);
    const TParamRow* imei = logic->FindParamRow(37);
    ASSERT_TRUE(imei);
    EXPECT_TRUE(imei->ReadOnly);
    // A read-only row carries no mark at all, while a writable one starts Unchanged.
    EXPECT_EQ(imei->Mark, TRowMark::None);
    // within group 3: 10 (order 10), 14 (40), 17 (50), 15 (60)
    EXPECT_LT(IndexOf(*logic, 10), IndexOf(*logic, 14));
    EXPECT_LT(IndexOf(*logic, 17), IndexOf(*logic, 15));
}

// Without a support page the warning keeps its own lines and leaves out the
// sentence that would point nowhere.
TEST(NewerUserwareWarning, NamesTheSupportPageOnlyWhenOneIsSet) {
    // The warning's lines are joined by '\r'. With a page there are 10 parts, and parts 4 to 6 are
    // a blank, the page, a blank.
    const QStringList withPage = NewerUserwareWarning(U("http://support.invalid/")).split('\r');
    const QStringList withoutPage = NewerUserwareWarning(QString()).split('\r');
    EXPECT_EQ(withPage.size(), 10);
    EXPECT_EQ(withPage.mid(4, 3), (QStringList{"", U("http://support.invalid/"), ""}));
    EXPECT_EQ(withoutPage.size(), 6);
    EXPECT_EQ(withoutPage.mid(0, 2), withPage.mid(0, 2));
    // Without a page there are 6 parts. The first two match and the rest equal the page version
    // from part 6 on, so the four parts from 2 to 5 are dropped, the sentence pointing at the page
    // among them.
    EXPECT_EQ(withoutPage.mid(2), withPage.mid(6));
    EXPECT_FALSE(withoutPage.join(' ').contains(U("странице")));
}

TEST_F(ParamsWindowLogicTest, OpeningReadsTheVersionAndWarnsAboutNewerUserware) {
    struct TVersionCase {
        const char* text;
        bool asked;
        bool answer;
        std::optional<int32_t> version;
    };
    // Versions up to 3.10.x open without a question, while 3.11.0 asks. A declined question gives
    // no version. A text with two parts is taken as kNewestKnownUserware without asking.
    const TVersionCase cases[] = {
        {"3.10.1", false, true, 3100100},
        {"3.10.1.99", false, true, 3100199},
        {"3.11.0", true, true, 3110000},
        {"3.11.0", true, false, std::nullopt},
        {"2.0.6", false, true, 2000600},
        {"3.7", false, true, kNewestKnownUserware},  // too few parts: handled as the newest known
    };
    for (const TVersionCase& c : cases) {
        controller.UserwareVersion = U(c.text);
        // Recorded questions are cleared per case, so the count checked below is that case's own.
        ui.Clear();
        ui.SetUnscriptedAnswer(c.answer ? TMessageAnswer::Yes : TMessageAnswer::No);
        EXPECT_EQ(OpenParamsVersion(controller, state, ui, U("http://support.invalid/")), c.version) << c.text;
        EXPECT_EQ(ui.Questions().size(), c.asked ? 1 : 0) << c.text;
        if (c.asked) {
            // The page address stands alone between blank lines inside the question.
            EXPECT_TRUE(ui.Questions().at(0).contains(U("\r\rhttp://support.invalid/\r\r")));
        }
    }
    controller.UserwareVersion = U("x.y.z");
    EXPECT_EQ(OpenParamsVersion(controller, state, ui, QString()), std::nullopt);
    // A version text with no digits gives no version and the could-not-get-version error, even
    // with no support page set.
    EXPECT_EQ(ui.Errors().value(0), U("Не удалось получить версию встроенного ПО."));
}

TEST_F(ParamsWindowLogicTest, ReadDecodesEveryType) {
    controller.Store = {
        {17, TParamValue::DWord(200)},
        {14, TParamValue::Int64(5400000)},
        {8, TParamValue::Int64(10800000)},
        {9, TParamValue::Boolean(true)},
        {10, TParamValue::DWord(0x1357)},
        {0, TParamValue::DateTime(QDateTimeToDateTime(QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC)))},
        {70, TParamValue::String(U("baudrate=9600;bitsperchar=8;stopbits=1;parity=none;autocts=off;autorts=off"))},
        {41, TParamValue::Byte(23)},
        {74, TParamValue::DWord(5)},
    };
    const auto logic = Open();
    logic->ReadFromDevice();
    // A single read request is sent, and its payload has as many bytes as there are rows with ids,
    // so one byte per id.
    ASSERT_EQ(controller.Payloads(0, 0).size(), 1u);
    EXPECT_EQ(controller.Payloads(0, 0)[0].size(), RowIds(*logic).size());
    // 5400000 ms shows as "1 ч 30 мин". 10800000 ms, three hours, on row 8 shows as a GMT offset.
    // 0x1357 on row 10 shows as its hex digits. The serial string is reduced to rate and frame,
    // and 74 = 5 shows as a protocol name.
    const std::map<uint8_t, const char*> shown = {{17, "200"},      {14, "1 ч 30 мин"}, {8, "GMT+03:00"},
                                                  {9, "1"},         {10, "1357"},       {0, "01.07.2024 12:00:00"},
                                                  {70, "9600 8N1"}, {41, "23"},         {74, "MODBUS"}};
    for (const auto& [id, text] : shown)
        EXPECT_EQ(logic->FindParamRow(id)->Text, U(text)) << int(id);
    EXPECT_FALSE(ui.ReadTime.isEmpty());
    EXPECT_TRUE(ui.Errors().isEmpty());
}

TEST_F(ParamsWindowLogicTest, DecodingStopsAtAnIdWithoutARow) {
    const auto logic = Open();
    // 17 = 200, then 2 (no row on 3.9.4), then 15 = 3: the 15 is never reached
    TC65Response response = TC65Response::FromAnswer({0, 0, 17, 0, 0, 0, 200, 2, 0, 0, 15, 0, 0, 0, 3});
    logic->DecodeParamValues(&response);
    EXPECT_EQ(logic->FindParamRow(17)->Text, U("200"));
    EXPECT_EQ(logic->FindParamRow(15)->Text, QString());
}

TEST_F(ParamsWindowLogicTest, FailedReadReportsAndStopsPolling) {
    const auto logic = Open();
    // A missing response must not set the controller's abort flag.
    logic->DecodeParamValues(nullptr);
    EXPECT_FALSE(controller.abort);
    // an error answer to the read
    TFakeLink refusing = FixedAnswerLink({0xFF, 0, 0});
    TParamsWindowLogic window(refusing, state, false, kVersion394, ui, ui);
    window.BuildInspector();
    window.ReadFromDevice();
    // An error answer to the read sets the link's abort flag and shows the device's refusal text.
    EXPECT_TRUE(refusing.abort);
    EXPECT_EQ(ui.Errors().value(0), U("Неверный пароль."));
}

TEST_F(ParamsWindowLogicTest, WritesMarkedRowsWithExactBytesAndRereads) {
    controller.Store = {{17, TParamValue::DWord(200)},
                        {14, TParamValue::Int64(5000)},
                        {143, TParamValue::String(U("10.0.0.1"))},
                        {15, TParamValue::DWord(3)}};
    const auto logic = Open();
    logic->ReadFromDevice();
    // Rows are typed in the order 17, 14, 143, yet the payload lists them by ascending id.
    Type(*logic, 17, "201");
    Type(*logic, 14, "7 с");
    Type(*logic, 143, "10.0.0.2");
    EXPECT_FALSE(logic->MayAutoPoll());
    logic->WriteToDevice();

    // Each entry is the id, then the value: 7000 ms is 0x1B58 in eight big-endian bytes, 201 fills
    // four bytes, and the text has a two-byte length, 8, before its characters.
    const std::vector<uint8_t> expected = {14,  0, 0, 0,   0,   0,   0,   0x1B, 0x58,             // 7000 ms, 64 bits
                                           17,  0, 0, 0,   201,                                   // 32 bits
                                           143, 0, 8, '1', '0', '.', '0', '.',  '0',  '.', '2'};  // text
    ASSERT_EQ(controller.Payloads(0, 2).size(), 1u);
    EXPECT_EQ(controller.Payloads(0, 2)[0], expected);
    const auto& message = controller.requests.at(1);
    // The head of the write message is compared byte for byte as well.
    EXPECT_EQ(std::vector<uint8_t>(message.begin(), message.begin() + 6), (std::vector<uint8_t>{0, 2, 1, 2, 3, 4}));
    EXPECT_EQ(ui.Infos(), QStringList{U("Данные записаны.")});
    // the re-read asks exactly the written ids and clears the marks
    EXPECT_EQ(controller.Payloads(0, 0).back(), (std::vector<uint8_t>{14, 17, 143}));
    EXPECT_EQ(logic->FindParamRow(14)->Text, U("7 с"));
    EXPECT_EQ(logic->FindParamRow(17)->Mark, TRowMark::Unchanged);
    EXPECT_TRUE(logic->MayAutoPoll());
}

TEST_F(ParamsWindowLogicTest, NothingMarkedSendsNothing) {
    const auto logic = Open();
    logic->WriteToDevice();
    EXPECT_TRUE(controller.requests.empty());
    // With no marked row, WriteToDevice sends nothing and shows nothing.
    EXPECT_TRUE(ui.Infos().isEmpty() && ui.Errors().isEmpty());
}

TEST_F(ParamsWindowLogicTest, RefusedRowStopsTheWholeWrite) {
    struct TRefusalCase {
        uint8_t id;
        const char* text;
        const char* message;
        const char* cause = nullptr;  // what the console's trace says besides
    };
    // A 70000-byte text, refused at write time with its own console trace.
    const std::string tooLongForTheWire(70000, 'x');
    const TRefusalCase cases[] = {
        {17, "241", "Значение должно находиться в интервале от 10 до 240."},
        {15, "x", "Недопустимое значение параметра."},
        // one byte on the wire: refused, not cut to 0
        {123, "256", "Значение должно находиться в интервале от 0 до 255."},
        {123, "-1", "Значение должно находиться в интервале от 0 до 255."},
        {143, "10.0.0", "IP-адрес должен состоять из 4-х октетов, разделённых точками."},
        {3, tooLongForTheWire.c_str(), "Значение не может быть распознано.", "text too long for the wire: 70000 bytes"},
    };
    for (const TRefusalCase& c : cases) {
        controller.requests.clear();
        ui.Clear();
        const auto logic = Open();
        // A valid modified row comes first, to prove that one bad row blocks the whole write and
        // not just itself.
        Type(*logic, 14, "7 с");  // a good row first
        QString error;
        ASSERT_TRUE(logic->AcceptTypedText(IndexOf(*logic, c.id), U(c.text), error));
        TTraceCapture trace;
        logic->WriteToDevice();
        // No request at all is sent, exactly one error is shown, focus moves to the refused row
        // and the good row keeps its Modified mark.
        EXPECT_TRUE(controller.requests.empty()) << c.text;
        EXPECT_EQ(ui.Errors(), QStringList{U(c.message)}) << c.text;
        if (c.cause) {
            EXPECT_TRUE(trace.Says(QStringLiteral("desk.console"), U(c.cause))) << c.message;
        }
        EXPECT_EQ(ui.Focused, IndexOf(*logic, c.id));
        EXPECT_EQ(logic->FindParamRow(14)->Mark, TRowMark::Modified);
    }
    const auto logic = Open();
    // 255 is the top of the one-byte range, so it goes out as a single byte after the id.
    Type(*logic, 123, "255");
    logic->WriteToDevice();
    EXPECT_EQ(controller.Payloads(0, 2).back(), (std::vector<uint8_t>{123, 255}));
}

TEST_F(ParamsWindowLogicTest, RestartQuestionSendsOneHotRestart) {
    for (const bool yes : {true, false}) {
        controller.requests.clear();
        ui.Clear();
        ui.SetUnscriptedAnswer(yes ? TMessageAnswer::Yes : TMessageAnswer::No);
        const auto logic = Open();
        // Only row 4 needs a restart, so the single question appears whatever other rows are
        // written with it.
        Type(*logic, 4, "5000");  // needs a restart
        Type(*logic, 15, "3");    // does not
        logic->WriteToDevice();
        ASSERT_EQ(ui.Questions().size(), 1);
        EXPECT_TRUE(ui.Questions()[0].startsWith(U("Данные записаны. Для принятия нового значения")));
        // A yes sends one restart request with an empty payload. A no sends none and re-reads the
        // two written ids instead.
        EXPECT_EQ(controller.Payloads(3, 2).size(), yes ? 1u : 0u);
        if (yes) {
            EXPECT_EQ(controller.attemptsSeen.back(), -1) << "the restart goes with one attempt";
            // The restart runs with its attempt count (-1 as recorded), and DataAttempts is back
            // to the default afterwards.
            EXPECT_EQ(controller.settings.DataAttempts, TProtocolSettings().DataAttempts) << "restored";
            EXPECT_EQ(ui.Infos(), QStringList{U("Команда горячего перезапуска передана устройству.")});
            EXPECT_TRUE(controller.Payloads(3, 2)[0].empty());
            EXPECT_EQ(logic->FindParamRow(4)->Mark, TRowMark::Modified) << "marks stay until the next read";
        } else {
            EXPECT_EQ(controller.Payloads(0, 0).back(), (std::vector<uint8_t>{4, 15}));
        }
    }
}

TEST_F(ParamsWindowLogicTest, FailedWriteKeepsTheMarks) {
    controller.RefuseWrites = true;
    const auto logic = Open();
    Type(*logic, 17, "100");
    logic->WriteToDevice();
    EXPECT_EQ(ui.Errors(), QStringList{U("Неверный формат запроса (некорректные данные).")});
    EXPECT_EQ(logic->FindParamRow(17)->Mark, TRowMark::Modified);
    // The refused write leaves the row Modified, so polling stays blocked.
    EXPECT_FALSE(logic->MayAutoPoll());
}

TEST_F(ParamsWindowLogicTest, ClockGoesAnHourEarlierInSummerTime) {
    const TDateTime noon = QDateTimeToDateTime(QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC));
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    struct TClockCase {
        QDateTime now;
        bool summerAllowed;
        int expectedHour;
    };
    const TClockCase cases[] = {
        {QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC), true, 11},
        {QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC), false, 12},
        {QDateTime(QDate(2024, 1, 15), QTime(10, 0), Qt::UTC), true, 12},
    };
    for (const TClockCase& c : cases) {
        controller.requests.clear();
        controller.Store = {{0, TParamValue::DateTime(noon)}, {68, TParamValue::Boolean(c.summerAllowed)}};
        TParamsEnvironment environment;
        // Now and Zone decide whether summer time is in force: 1 July is summer in Berlin, 15
        // January is not.
        environment.Now = [now = c.now] { return now; };
        environment.Zone = berlin;
        const auto logic = Open(kVersion394, false, environment);
        logic->ReadFromDevice();
        // Marks the clock row as edited without typing, so the written value comes from the logic.
        logic->InspectorEdited(IndexOf(*logic, 0));
        logic->WriteToDevice();
        ASSERT_EQ(controller.Payloads(0, 2).size(), 1u);
        TWireReader sent(controller.Payloads(0, 2)[0]);
        EXPECT_EQ(sent.ReadByte(), 0);
        // The payload starts with the clock's id 0. Its hour drops from 12 to 11 only when 68
        // allows summer time and summer time is in force.
        EXPECT_EQ(DateTimeToQDateTime(sent.ReadDateTime()).time().hour(), c.expectedHour);
    }
}

TEST_F(ParamsWindowLogicTest, DurationMenu) {
    const auto logic = Open();
    for (int index = 0; index < static_cast<int>(logic->Rows().size()); ++index)
        EXPECT_FALSE(logic->DurationMenuApplies(index)) << "no dictionary name ends in \" мс\"";
    const int row = IndexOf(*logic, 21);
    // Giving row 21 a caption ending in ", мс" is what turns the menu on for it.
    logic->Row(row).Caption = U("Таймаут, мс");
    EXPECT_TRUE(logic->DurationMenuApplies(row));
    // 86400000 ms is one day, shown as "1 сут", and applying it marks the row Modified.
    logic->ApplyDuration(row, 86400000);
    EXPECT_EQ(logic->Row(row).Text, U("1 сут"));
    EXPECT_EQ(logic->Row(row).Mark, TRowMark::Modified);
}

TEST_F(ParamsWindowLogicTest, ExportHoldsCategoriesAndWritableRowsWithSecretsMasked) {
    controller.Store = {{17, TParamValue::DWord(200)},
                        {98, TParamValue::DWord(4321)},
                        {1, TParamValue::String(U("bearer_type=gprs;access_point=apn;username=u;password=pw"))}};
    const auto logic = Open();
    logic->ReadFromDevice();
    for (const bool secrets : {false, true}) {
        // The table holds category rows flagged by group and value rows with the id in cell 0 and
        // the value in cell 2.
        const TExportTable table = logic->ExportTable(secrets, 8);
        std::map<int, QString> values;
        int categories = 0;
        for (const TExportRow& row : table.rows) {
            if (row.group) {
                ++categories;
                continue;
            }
            values[row.cells[0].toInt()] = row.cells[2].toString();
        }
        // Every category of the inspector appears, one per group row.
        EXPECT_EQ(categories, Categories(*logic).size());
        EXPECT_FALSE(values.contains(0)) << "the controller's clock";
        EXPECT_FALSE(values.contains(37)) << "read-only";
        EXPECT_FALSE(values.contains(15)) << "empty text does not convert";
        EXPECT_EQ(values[17], U("200"));
        EXPECT_EQ(values[98], secrets ? U("4321") : kPasswordMask);
        // Inside the GPRS string only the password is masked. The user and access point stay
        // readable in the user:password@apn form.
        EXPECT_EQ(values[1], secrets ? U("u:pw@apn") : U("u:********@apn"));
        // ownerOnly follows the secrets choice, so only a file that holds passwords is restricted.
        EXPECT_EQ(table.ownerOnly, secrets) << "a file with passwords is for its owner only";
    }
}

TEST_F(ParamsWindowLogicTest, ImportMarksChangesSkipsReadOnlyAndKeepsMaskedSecrets) {
    controller.Store = {{17, TParamValue::DWord(200)},
                        {98, TParamValue::DWord(4321)},
                        {15, TParamValue::DWord(3)},
                        {1, TParamValue::String(U("bearer_type=gprs;access_point=apn;username=u;password=pw"))}};
    const auto logic = Open();
    logic->ReadFromDevice();
    TSheet sheet;
    // Each line holds an id, a name and a value. The walk reads lines until it meets an empty
    // name.
    const std::vector<std::array<const char*, 3>> lines = {
        {"", "Протокол «Orbeline»", ""},
        {"17", "Максимальный размер пакета, байт", "120"},
        {"15", "Количество попыток", "3"},             // unchanged
        {"98", "Пароль: GPRS и CSD", "********"},      // masked: unchanged
        {"1", "GPRS", "u:********@apn2"},              // masked password kept, access point changed
        {"37", "IMEI", "123"},                         // read-only
        {"0", "Дата и время", "01.01.2020 00:00:00"},  // the clock
        {"199", "no such parameter", "1"},
        {"14", "", "9 с"},  // empty name: the walk ends here
        {"10", "Адрес", "2222"},
    };
    for (size_t line = 0; line < lines.size(); ++line)
        for (int column = 0; column < 3; ++column)
            sheet.SetCell(static_cast<int>(line), column, U(lines[line][static_cast<size_t>(column)]));
    QString error;
    // Opened is true and Changed counts the two rows whose values differ, 17 and 1.
    const TImportResult result = logic->Import(sheet, error);
    EXPECT_TRUE(result.Opened);
    EXPECT_EQ(result.Changed, 2);
    EXPECT_EQ(result.Skipped, 2);
    EXPECT_EQ(logic->FindParamRow(17)->Mark, TRowMark::Modified);
    EXPECT_EQ(logic->FindParamRow(15)->Mark, TRowMark::Unchanged);
    EXPECT_EQ(logic->FindParamRow(98)->Mark, TRowMark::Unchanged);
    // The masked cell leaves 98's stored value, read back as Int32 4321.
    EXPECT_EQ(logic->FindParamRow(98)->GetValue(), TParamValue::Int32(4321));
    // Only the access point changes. The password behind the mask keeps its stored value.
    EXPECT_EQ(logic->FindParamRow(1)->GetValue().Text(),
              U("bearer_type=gprs;access_point=apn2;username=u;password=pw"));
    EXPECT_EQ(logic->FindParamRow(37)->Text, QString());
    // Lines after the empty name are never read, so 14 and 10 stay Unchanged.
    EXPECT_EQ(logic->FindParamRow(14)->Mark, TRowMark::Unchanged);
    EXPECT_EQ(logic->FindParamRow(10)->Mark, TRowMark::Unchanged);
}

TEST_F(ParamsWindowLogicTest, ImportStopsAtANonNumericId) {
    const auto logic = Open();
    TSheet sheet;
    sheet.SetCell(0, 0, U("17"));
    sheet.SetCell(0, 1, U("a"));
    sheet.SetCell(0, 2, U("120"));
    sheet.SetCell(1, 0, U("x17"));
    sheet.SetCell(1, 1, U("b"));
    sheet.SetCell(2, 0, U("15"));
    sheet.SetCell(2, 1, U("c"));
    sheet.SetCell(2, 2, U("4"));
    QString error;
    // A non-numeric id ends the import with Opened false. The message counts lines from 1, so
    // sheet row 1 is "Строка 2".
    EXPECT_FALSE(logic->Import(sheet, error).Opened);
    EXPECT_EQ(error, U("Строка 2: номер параметра «x17» не является числом."));
    EXPECT_EQ(logic->FindParamRow(17)->Mark, TRowMark::Modified) << "rows changed before the error stay changed";
    EXPECT_EQ(logic->FindParamRow(15)->Mark, TRowMark::Unchanged);
}

TEST_F(ParamsWindowLogicTest, ReferenceSettingsCommand) {
    // Success sends exactly one request, recorded under (3, 8).
    EXPECT_TRUE(SetEthalonSettings(controller, state, ui));
    EXPECT_EQ(controller.Payloads(3, 8).size(), 1u);
    TFakeLink refusing = FixedAnswerLink({0xFF, 8, 6});
    // An error answer makes the command return false and shows the device's "not supported" text.
    EXPECT_FALSE(SetEthalonSettings(refusing, state, ui));
    EXPECT_EQ(ui.Errors().value(0), U("Операция не поддерживается."));
}

}  // namespace
