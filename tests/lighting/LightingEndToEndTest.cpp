// The schedule and cabinet windows, offscreen, over the program's own link
// host and packet protocol on TCP to the controller simulator in its own
// process: what the simulator received and holds, and what the windows show.
#include "../host/HostTestSupport.h"

#include "ScriptedMessageBoxes.h"
#include "SimProcess.h"
#include "WidgetApplication.h"
#include "asuno/AsunoWire.h"
#include "host/LinkHost.h"
#include "lighting/AsunoSheduleForm.h"
#include "lighting/OutLighteningForm.h"
#include "messages/TC65.h"
#include "protocol/SimpleProtocol.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Uppercase hex, matching the form in which the helpers below compare the simulator's log.
QString Hex(const Bytes& bytes) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex())
        .toUpper();
}

// As a base listed first, TApplicationFirst is constructed before every member, the window area
// and the link host included.
class LightingEndToEnd : public ::testing::Test, TApplicationFirst {
protected:
    LightingEndToEnd() {
        // Packet data is capped at 200 bytes, far below the size of a full year's schedule write.
        host_.CreateProtocolObject().SetMaxPacketData(200);
        host_.State().ProtocolSettings = {2000, 5000, 3, 4};
        // Under this setup the password bytes go out as zeros: the parameter read is logged as
        // 0000, 00000000, then 7D.
        host_.State().DevicePassword = {0, true};
        TStancDescription& station = host_.State().SelectedState.Station;
        station.Name = QStringLiteral("Опора 17");
        station.Address = 0x1AAA;
        station.Typ = 10;
        // The area is shown so the forms opened in it lay out their children with real geometry,
        // which the mask and visibility checks rely on.
        frame_.resize(1100, 800);
        frame_.show();
    }
    ~LightingEndToEnd() override {
        frame_.closeAllSubWindows();
        host_.ClosePort();
    }

    // A fresh simulator; scenario: the whole scenario object's text.
    void Start(const QString& scenario) {
        // The port is closed first so the host reconnects to the new simulator rather than to the
        // one from the previous case.
        host_.ClosePort();
        sim_ = std::make_unique<TSimProcess>();
        QString error;
        ASSERT_TRUE(sim_->Start(TSimProcess::Program(), {"--tcp", "0"}, scenario.toUtf8(), error))
            << error.toStdString();
        host_.PortSettings().PortType = TPortType::Tcp;
        // The simulator was started with port 0, so the port it reports is the one to connect to.
        host_.PortSettings().Net = {QStringLiteral("127.0.0.1"), sim_->Port()};
    }
    // Wraps the controller's text as the scenario's "controller" entry.
    void StartController(const QString& controller) { Start(QStringLiteral(R"({"controller": %1})").arg(controller)); }

    // The hex of every request message whose hex begins so, in order.
    QStringList Requests(const QString& prefix) const {
        // Reads the simulator's log of received requests, not what the host believes it sent.
        QStringList found;
        for (const QJsonObject& line : sim_->Log(QStringLiteral("request"))) {
            const QString hex = line.value("hex").toString().toUpper();
            if (hex.startsWith(prefix))
                found << hex;
        }
        return found;
    }
    // The payload (past kind, code and password) of such requests.
    QStringList Payloads(const QString& prefix) const {
        QStringList payloads;
        for (const QString& hex : Requests(prefix))
            payloads << hex.mid(12);
        return payloads;
    }
    QStringList Texts() const {
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes_.Shown())
            texts << box.Text;
        return texts;
    }
    // What the simulator holds now, read past the window.
    Bytes ControllerSchedule() {
        // Reads the schedule with a direct command, bypassing the form, so the check shows what
        // the controller stores.
        const auto response = ExecuteCommand(tc65::kReadSchedule, host_, host_.State().SelectedState);
        // With no response this gives an empty vector, which fails any comparison with a real
        // schedule.
        return response ? response->ReadBytes(response->Remaining()) : Bytes{};
    }

    TDeviceWindowContext Context() { return {host_, boxes_}; }
    TAsunoSheduleForm* OpenSchedule() {
        return ShowAsunoSheduleForm(frame_, Context(), [] { return 2025; });
    }
    TOutLighteningForm* OpenCabinet() {
        // A nonzero result means the window did not open. The newest subwindow is then the cabinet
        // form.
        if (ShowOutLighteningForm(frame_, Context()) != 0)
            return nullptr;
        return dynamic_cast<TOutLighteningForm*>(frame_.subWindowList().back()->widget());
    }

    TRecordingUi ui_;
    TTestEnvironment env_;
    TLinkHost host_{ui_, env_};
    TScriptedMessageBoxes boxes_;
    std::unique_ptr<TSimProcess> sim_;
    QMdiArea frame_;
};

template <typename T>
T* Child(QObject* form, const char* name) {
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    // A missing child is reported with its name, but the null pointer is still returned to the
    // caller.
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// ------------------------------------------------------------- schedule

TEST_F(LightingEndToEnd, AGeneratedYearGoesOutWholeAndComesBack) {
    StartController(QStringLiteral("{}"));
    TAsunoSheduleForm* form = OpenSchedule();
    // This button fills the form with a generated year, all 372 slots.
    Child<QPushButton>(form, "SpeedButton2")->click();
    const TAsunoDayList generated = form->Model().DayList();
    TDinamicByteArray records;
    // The expected write payload is built with the same wire code the unit tests check.
    AppendDayList(records, generated);

    form->WriteToDevice();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Расписание записано в контроллер")});
    // The whole year must arrive as a single code-2 request whose payload is every record.
    EXPECT_EQ(Payloads(QStringLiteral("0702")), QStringList{Hex(records)});
    EXPECT_EQ(ControllerSchedule(), records) << "372 records, each as the day list holds it";

    for (int month : {0, 5, 11}) {
        Child<QComboBox>(form, "ComboBox1")->setCurrentIndex(month);
        // Changing three months through this button makes the form's list differ from what was
        // written, so the read below has something to restore.
        Child<QPushButton>(form, "SpeedButton4")->click();
    }
    ASSERT_NE(form->Model().DayList(), generated);
    boxes_.Clear();
    form->ReadFromDevice();
    // The read replaces the form's list with what the controller stores, which is the generated
    // year again.
    EXPECT_EQ(form->Model().DayList(), generated);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Расписание прочитано из контроллера")});
}

TEST_F(LightingEndToEnd, AnAnswerOfThreeDaysEmptiesTheRest) {
    // Three days in the controller: 2 January with points 06:00 and 18:00 (0xD2 is contactors 0xC0
    // over hour 18), 31 January with 18:00 (0x92), and 4 July with one 00:00 point.
    StartController(QStringLiteral(R"({"schedule": [{"month": 0, "day": 2, "points": "0600D200"},
        {"month": 0, "day": 31, "points": "9200"}, {"month": 6, "day": 4, "points": "0000"}]})"));
    TAsunoSheduleForm* form = OpenSchedule();
    // Generating first fills every slot, so the count below proves that the read emptied all other
    // days.
    Child<QPushButton>(form, "SpeedButton2")->click();
    form->ReadFromDevice();
    int days = 0;
    for (const TAsunoDay& day : form->Model().DayList())
        days += day.Count() > 0;
    EXPECT_EQ(days, 3);
    QTableWidget* grid = Child<QTableWidget>(form, "dxTreeList1");
    // The grid has one row per point and one column per day: column 1 is 2 January and column 30
    // is 31 January.
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("06:00"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("18:00"));
    EXPECT_EQ(grid->item(0, 30)->text(), QStringLiteral("18:00"));
    // 1 January is empty after the read, so its first cell has no text.
    EXPECT_EQ(grid->item(0, 0)->text(), QString());
}

TEST_F(LightingEndToEnd, WritingSomeDays) {
    struct Case {
        const char* what;
        const char* answers;  // the scenario's answers
        int month, day;
        const char* count;
        QStringList wantPayloads;
        QStringList wantShown;
    };
    // Each payload is month, day and a point count of 0, because the simulator's controller starts
    // with no points. January 30 and 31 are followed by February 1. With skip 1 and times 1, only
    // the second code-2 request is refused: the first day is written, the second is refused, and
    // writing stops there. From 20 December only twelve days remain, so the text adds that the
    // year ended.
    const Case cases[] = {
        {"3 from 30 January", "[]", 0, 30, "3", {"001E00", "001F00", "010100"}, {DaysWrittenText(3)}},
        {"the second of 5 refused",
         R"([{"match": "0702", "skip": 1, "times": 1, "answer": "FF0003"}])",
         3,
         10,
         "5",
         {"030A00", "030B00"},
         {QStringLiteral("Неверный формат запроса (некорректные данные).")}},
        {"31 from 20 December",
         "[]",
         11,
         20,
         "31",
         {"0B1400", "0B1500", "0B1600", "0B1700", "0B1800", "0B1900", "0B1A00", "0B1B00", "0B1C00", "0B1D00", "0B1E00",
          "0B1F00"},
         {DaysWrittenText(12) + QStringLiteral(". Год закончился на 31 декабря, дальше дней нет.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(QStringLiteral(R"({"answers": %1, "controller": {}})").arg(QString::fromUtf8(c.answers)));
        boxes_.Clear();
        TAsunoSheduleForm* form = OpenSchedule();
        Child<QComboBox>(form, "ComboBox1")->setCurrentIndex(c.month);
        // Row 0, column day - 1 picks the first day to write in the chosen month.
        Child<QTableWidget>(form, "dxTreeList1")->setCurrentCell(0, c.day - 1);
        Child<QLineEdit>(form, "Edit6")->setText(QString::fromUtf8(c.count));
        Child<QPushButton>(form, "SpeedButton6")->click();
        EXPECT_EQ(Payloads(QStringLiteral("0702")), c.wantPayloads);
        EXPECT_EQ(Texts(), c.wantShown);
        // Each case starts a new simulator, so the form is closed too and the next case opens a
        // fresh one.
        frame_.closeAllSubWindows();
    }
}

TEST_F(LightingEndToEnd, CorrectionsGoOutAndComeBackSigned) {
    // The controller holds 3 March with points 10:30 (hour 10 under contactor bit 0x80) and 18:00.
    StartController(QStringLiteral(R"({"schedule": [{"month": 2, "day": 3, "points": "8A1E1200"}]})"));
    TAsunoSheduleForm* form = OpenSchedule();
    form->ReadFromDevice();
    Child<QComboBox>(form, "ComboBox1")->setCurrentIndex(2);
    QTableWidget* grid = Child<QTableWidget>(form, "dxTreeList1");
    QLineEdit* minutes = Child<QLineEdit>(form, "Edit5");
    // Column 2 is day 3, and rows 0 and 1 are its two points.
    grid->setCurrentCell(0, 2);
    minutes->setText(QStringLiteral("5"));
    Child<QAction>(form->PointMenu(), "N5")->trigger();  // -5 at 10:30
    grid->setCurrentCell(1, 2);
    minutes->setText(QStringLiteral("120"));
    Child<QAction>(form->PointMenu(), "N4")->trigger();  // +120 at 18:00
    Child<QPushButton>(form, "SpeedButton3")->click();
    // Each correction goes out as month, day, hour, minute and a signed byte: -5 is 0xFB and +120
    // is 0x78.
    EXPECT_EQ(Payloads(QStringLiteral("0705")), QStringList{QStringLiteral("02030A1EFB0203120078")});

    // Removing the row changes only the form. The read that follows must bring both records back
    // from the controller.
    Child<QAction>(form->CorrectionsMenu(), "N7")->trigger();  // row 0 gone from the window only
    Child<QPushButton>(form, "SpeedButton5")->click();
    QTableWidget* corrections = Child<QTableWidget>(form, "dxTreeList2");
    EXPECT_EQ(corrections->item(0, 0)->text(), QStringLiteral("Март 3"));
    // Negative corrections read back with their sign, and the value 120 reads as a positive
    // number.
    EXPECT_EQ(corrections->item(0, 2)->text(), QStringLiteral("-5"));
    EXPECT_EQ(corrections->item(1, 1)->text(), QStringLiteral("18:00"));
    EXPECT_EQ(corrections->item(1, 2)->text(), QStringLiteral("120"));
}

TEST_F(LightingEndToEnd, TwentyFiveCorrectionsReadAsTwenty) {
    QJsonArray corrections;
    for (int day = 1; day <= 25; ++day)
        corrections.append(QJsonObject{{"month", 4}, {"day", day}, {"hour", 5}, {"minute", 0}, {"correction", -day}});
    StartController(QStringLiteral(R"({"corrections": %1})")
                        .arg(QString::fromUtf8(QJsonDocument(corrections).toJson(QJsonDocument::Compact))));
    TAsunoSheduleForm* form = OpenSchedule();
    Child<QPushButton>(form, "SpeedButton5")->click();
    // The form keeps the first twenty, so the last one kept is -20.
    ASSERT_EQ(form->Model().CorrectionList().Count(), 20);
    EXPECT_EQ(form->Model().CorrectionList().Items(19).Correction, -20);
}

TEST_F(LightingEndToEnd, ACutScheduleAnswerChangesNothing) {
    // After kind and code, the answer announces 1 January with two points but carries only one
    // byte of them. No day record is whole, so the read is treated as failed.
    Start(QStringLiteral(R"({"answers": [{"match": "0700", "answer": "0700 0001 0206"}], "controller": {}})"));
    TAsunoSheduleForm* form = OpenSchedule();
    Child<QPushButton>(form, "SpeedButton2")->click();
    const TAsunoDayList before = form->Model().DayList();
    form->ReadFromDevice();
    // Unlike the three-day answer, a cut answer leaves the form's list untouched instead of
    // emptying it.
    EXPECT_EQ(form->Model().DayList(), before);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Расписание не прочитано")});
}

// -------------------------------------------------------------- cabinet

TEST_F(LightingEndToEnd, TheCabinetOpensWithItsStateAndItsType) {
    struct Case {
        int type;
        QStringList items;
    };
    const Case cases[] = {{1, {"KM1"}}, {2, {"KM1", "KM2"}}, {3, {"KM1", "KM2", "KM3"}}, {4, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Bits 0, 8 and 31 of the state word.
        StartController(QStringLiteral(R"({"inputs": 2147483905, "params": {"125": %1}})").arg(c.type));
        TOutLighteningForm* form = OpenCabinet();
        ASSERT_NE(form, nullptr);
        const QStringList requests = Requests(QString());
        // Opening sends exactly two requests: the state word (0500…), then the read of parameter
        // 125 (7D) with zero password bytes.
        ASSERT_EQ(requests.size(), 2);
        EXPECT_TRUE(requests[0].startsWith(QStringLiteral("0500")));
        EXPECT_EQ(requests[1], QStringLiteral("0000000000007D"));

        QStringList items;
        for (QRadioButton* item : Child<QWidget>(form, "rgDiscret")->findChildren<QRadioButton*>())
            items << item->text();
        EXPECT_EQ(items, c.items);
        // The switch-on button is enabled only when the type has contactors, and the first
        // contactor is then selected.
        EXPECT_EQ(Child<QPushButton>(form, "btnTU10")->isEnabled(), !c.items.isEmpty());
        EXPECT_EQ(form->SelectedContactor(), c.items.isEmpty() ? -1 : 0);

        const QRect mask = Child<QLabel>(form, "Image2")->geometry();
        const QRect second = Child<QLabel>(form, "Image20")->geometry();
        const QRect third = Child<QLabel>(form, "Image21")->geometry();
        EXPECT_EQ(mask.intersects(second), c.type == 1);
        // The mask covers KM2's picture only for type 1, and KM3's picture for types 1 and 2.
        EXPECT_EQ(mask.intersects(third), c.type == 1 || c.type == 2);

        // Bits 0 and 8 of the state word hide Image22 and Image17. Bits 1 and 9 are clear, so
        // Image20 and Image18 stay visible.
        EXPECT_FALSE(Child<QLabel>(form, "Image22")->isVisibleTo(form));
        EXPECT_FALSE(Child<QLabel>(form, "Image17")->isVisibleTo(form));
        EXPECT_TRUE(Child<QLabel>(form, "Image20")->isVisibleTo(form));
        EXPECT_TRUE(Child<QLabel>(form, "Image18")->isVisibleTo(form));
        frame_.closeAllSubWindows();
    }
}

TEST_F(LightingEndToEnd, ContactorCommandsReachTheWindowsOwnController) {
    StartController(QStringLiteral("{}"));
    TOutLighteningForm* form = OpenCabinet();
    ASSERT_NE(form, nullptr);
    // The console moves on to a controller the simulator does not play.
    host_.State().SelectedState.Station.Address = 0x1BBB;
    form->findChildren<QRadioButton*>()[1]->click();  // KM2
    Child<QPushButton>(form, "btnTU10")->click();
    form->ReadFromDevice();
    // Image20 is bit 1, KM2's indicator, so after the switch-on it must be hidden.
    EXPECT_FALSE(Child<QLabel>(form, "Image20")->isVisibleTo(form)) << "KM2 on: its bit hides the picture";

    boxes_.Clear();
    int refreshesWhileOpen = 0;
    // A refresh from inside the command's message box must send no state request.
    boxes_.WhileShown = [&](const TMessageBoxRequest&) {
        const int before = Requests(QStringLiteral("0500")).size();
        form->ReadFromDevice();
        refreshesWhileOpen += Requests(QStringLiteral("0500")).size() - before;
    };
    Child<QPushButton>(form, "btnTU11")->click();
    boxes_.WhileShown = nullptr;
    // The switch-off payload is the contactor index alone: 01 for KM2.
    EXPECT_EQ(Payloads(QStringLiteral("0504")), QStringList{QStringLiteral("01")});
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Передана команда отключения")});
    EXPECT_EQ(refreshesWhileOpen, 0);
    form->ReadFromDevice();
    // With no command running, the refresh reads again and KM2's picture reappears.
    EXPECT_TRUE(Child<QLabel>(form, "Image20")->isVisibleTo(form)) << "KM2 off again";
}

TEST_F(LightingEndToEnd, ARefusedCommandShowsOnlyItsError) {
    // Code 3 is the switch-on, and it is refused whenever the form sends it.
    Start(QStringLiteral(R"({"answers": [{"match": "0503", "answer": "FF0008"}], "controller": {}})"));
    TOutLighteningForm* form = OpenCabinet();
    ASSERT_NE(form, nullptr);
    Child<QPushButton>(form, "btnTU10")->click();
    // Only the refusal's text is shown, not the success message as well.
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Команда АСУ НО не выполнена.")});
}

}  // namespace
