// The monitor, action and service windows and the userware window as
// widgets, offscreen: what their openers open, what their controls show and
// send, their close rules, and that none of their widgets overlap at the
// window's smallest size.
#include "CraftedZip.h"
#include "EndlessPackageLoader.h"
#include "FakeClock.h"
#include "FakeLink.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "TestApplication.h"
#include "TestFiles.h"
#include "WidgetApplication.h"
#include "WireBytes.h"
#include "atcommand/AtForm.h"
#include "channels/ChannelsForm.h"
#include "discrete/DiscretOutForm.h"
#include "discrete/DiscretsForm.h"
#include "password/ChangePassForm.h"
#include "service/ItvTimeForm.h"
#include "service/QuickStandForm.h"
#include "service/ServiceForms.h"
#include "trend/TrendForm.h"
#include "userware/UserwareUpdateForm.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// Tests each device window as widgets inside a QMdiArea. Each test either calls a Show… opener or
// builds the form itself, scripts the fake link's answers, drives the form's controls, and then
// checks three things: what the form shows, the bytes that reach the link, and the lines left in
// the scripted message boxes. Every opener and form gets the fixture's one link and one set of
// boxes through Context(). The clock is frozen with stepMs 0, so every read time the tests expect
// is the set moment. An opener returns 0 when its window opened and 1 when it opened nothing, and
// in the second case the frame stays empty.
class MonitorActionServiceForms : public ::testing::Test, private TApplicationFirst {
protected:
    // The station name set here is what the trend's caption label shows. The clock's value is what
    // each expected read-time text is built from.
    MonitorActionServiceForms() {
        link_.selected.Station.Name = QStringLiteral("КП Северная");
        clock_.now = QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0));
        clock_.stepMs = 0;
    }
    // The body runs before any member is destroyed, so open windows are closed while the link and
    // boxes they were given still exist. The busy flag that a test may have set is cleared first.
    ~MonitorActionServiceForms() override {
        link_.busy = false;
        frame_.closeAllSubWindows();
    }
    // Bundles the fixture's link and boxes for every opener and form constructor.
    TDeviceWindowContext Context() { return {link_, boxes_}; }
    template <typename Form>
    Form* Last() {
        return frame_.subWindowList().isEmpty() ? nullptr
                                                : dynamic_cast<Form*>(frame_.subWindowList().back()->widget());
    }
    // From now on, every request is answered with this payload. The answer echoes the request's
    // first two bytes, so each request must be at least two bytes long. The payload is captured by
    // value, so the lambda outlives the argument.
    void AnswerWith(TBytes payload) {
        link_.answer = [payload](const TBytes& request) {
            return std::optional<TBytes>(Answer(request[0], request[1], payload));
        };
    }

    // Records each request, and the station it was sent to, for the tests to inspect.
    TFakeLink link_;
    // Collects the message-box lines that Lines() and Shown() return instead of showing dialogs.
    TScriptedMessageBoxes boxes_;
    TFakeClock clock_;
    // Declared last, so it is destroyed before the clock, boxes and link.
    QMdiArea frame_;
};

// The time of the last read is drawn as the station's panel beside it.
void ExpectReadTimeLooksLikeTheStationPanel(QWidget* form) {
    // Both labels are found by object name. The comparison is of style sheets only, not of fonts
    // or palettes.
    auto* readTime = form->findChild<QLabel*>("panDateTime");
    auto* station = form->findChild<QLabel*>("panStationName");
    ASSERT_NE(readTime, nullptr);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(readTime->styleSheet(), station->styleSheet());
}

// No two visible widgets of one parent overlap when the window has its smallest size.
void ExpectNoOverlapAtMinimumSize(QWidget* window) {
    // Each dimension takes the larger of the size hint and the set minimum. Showing the window and
    // processing events lets the layouts hand out real geometries before they are compared.
    window->resize(window->minimumSizeHint().expandedTo(window->minimumSize()));
    window->show();
    QCoreApplication::processEvents();
    // A lambda cannot name itself, so it receives itself as `self` in order to recurse into every
    // visible child.
    const auto check = [](QWidget* parent, auto& self) -> void {
        QList<QWidget*> children;
        // Only direct children are compared, because a geometry is in its parent's coordinates.
        // Separate windows such as popups are skipped.
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow())
                children << child;
        for (qsizetype i = 0; i < children.size(); ++i) {
            // Each pair is checked once, with j > i. QRect::intersects is false for widgets that
            // only share an edge: one at x 0 with width 10 and one at x 10 pass.
            for (qsizetype j = i + 1; j < children.size(); ++j)
                EXPECT_FALSE(children[i]->geometry().intersects(children[j]->geometry()))
                    << parent->metaObject()->className() << ": " << children[i]->metaObject()->className() << " "
                    << children[i]->objectName().toStdString() << " / " << children[j]->metaObject()->className() << " "
                    << children[j]->objectName().toStdString();
            self(children[i], self);
        }
    };
    check(window, check);
}

TEST_F(MonitorActionServiceForms, TrendOpensWithOnePointAndCaptionsItsParameter) {
    // A link that never answers makes the opener fail its first read, return 1 and add no window.
    link_.answer = [](const TBytes&) { return std::nullopt; };
    EXPECT_EQ(ShowTrendForm(frame_, Context(), 0x29), 1);
    EXPECT_TRUE(frame_.subWindowList().isEmpty());

    // A trend answer is the parameter id followed by one byte holding the reading.
    AnswerWith({0x29, 20});
    ASSERT_EQ(ShowTrendForm(frame_, Context(), 0x29), 0);
    auto* form = Last<TTrendForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Текущее качество сигнала"));
    EXPECT_EQ(form->findChild<QLabel*>("StancName")->text(), QStringLiteral("КП Северная"));
    // Collects, for each series, its point count and whether its points are marked. The
    // static_cast assumes every series in the chart is a QLineSeries.
    auto lines = [&] {
        std::vector<std::pair<qsizetype, bool>> shown;  // points and whether they are marked
        for (QAbstractSeries* series : form->Chart()->series()) {
            auto* line = static_cast<QLineSeries*>(series);
            shown.emplace_back(line->count(), line->pointsVisible());
            EXPECT_EQ(line->color(), QColor(191, 191, 0));
        }
        return shown;
    };
    // One reading gives one series holding a single marked point. Two readings give one two-point
    // line without markers.
    EXPECT_EQ(lines(), (std::vector<std::pair<qsizetype, bool>>{{1, true}})) << "a lone reading shows its point";
    AnswerWith({0x29, 22});
    form->ReadFromDevice();
    EXPECT_EQ(lines(), (std::vector<std::pair<qsizetype, bool>>{{2, false}}));
    EXPECT_TRUE(form->MayAutoPoll());
    ExpectNoOverlapAtMinimumSize(form);
}

// The value axis's labels as drawn: their texts top to bottom, whether each
// lies whole within the chart's view, and the lightest background around
// any of them (the labels are white).
struct TAxisLabels {
    // Texts sorted by their top edge, so the first entry is the highest label.
    QStringList texts;
    bool allVisible = true;
    // The largest qGray value sampled at any label corner. It stays 0 when no corner falls inside
    // the grabbed image.
    int lightestBackground = 0;  // grey level 0..255
};
TAxisLabels AxisLabels(TTrendForm& form) {
    // The form must be shown before grab() can paint it at its real size.
    form.show();
    auto* view = form.findChild<QChartView*>(QStringLiteral("Trend"));
    const QImage drawn = view->grab().toImage();  // also lays the chart out as it is painted
    // The viewport's rectangle mapped into scene coordinates, the same space as
    // sceneBoundingRect().
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    std::vector<std::pair<qreal, QString>> labels;
    TAxisLabels result;
    for (QGraphicsItem* item : view->scene()->items()) {
        const auto* label = dynamic_cast<QGraphicsTextItem*>(item);
        // Hidden items and items with empty text are skipped.
        if (!label || !label->isVisible() || label->toPlainText().isEmpty())
            continue;
        const QRectF place = label->sceneBoundingRect();
        labels.emplace_back(place.top(), label->toPlainText());
        // Turns false as soon as one label's box is not wholly inside the visible scene area.
        result.allVisible = result.allVisible && shown.contains(place);
        // the corners of a label's box are background, not glyph
        const QRect box = view->mapFromScene(place).boundingRect().adjusted(1, 1, -2, -2);
        for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            if (drawn.rect().contains(corner))
                result.lightestBackground = std::max(result.lightestBackground, qGray(drawn.pixel(corner)));
    }
    // Pairs sort by their top coordinate first, which puts the texts in top-to-bottom order.
    std::sort(labels.begin(), labels.end());
    for (const auto& [top, text] : labels)
        result.texts << text;
    return result;
}

// Each label once, whole numbers one step apart, none cut by the chart's edge.
TEST_F(MonitorActionServiceForms, TrendAxisLabelsAreWholeNumbersEachOnceAndFullyShown) {
    // An empty labels list checks only the general rules below, with no exact texts.
    struct TCase {
        const char* what;
        uint8_t paramId;
        std::vector<int64_t> readings;
        QStringList labels;  // top to bottom
    } cases[] = {
        {"signal quality", 0x29, {21, 20, 19}, {"21", "20", "19"}},
        {"a flat line", 0x29, {20, 20}, {"21", "20", "19"}},
        {"free memory", 0x2B, {250001, 250000}, {"250001", "250000"}},
        {"free disk", 0x2D, {123456789, 987654321}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = [&](int64_t value) {
            // Parameter 0x29 answers with a single value byte. The others answer with an 8-byte
            // big-endian value after the id.
            AnswerWith(c.paramId == 0x29 ? TBytes{c.paramId, uint8_t(value)}
                                         : Concat({{c.paramId}, BigEndian(uint64_t(value), 8)}));
        };
        // The opener makes the first read itself, so its answer is scripted before the form is
        // opened.
        answer(c.readings.front());
        ASSERT_EQ(ShowTrendForm(frame_, Context(), c.paramId), 0);
        auto* form = Last<TTrendForm>();
        ASSERT_NE(form, nullptr);
        for (size_t i = 1; i < c.readings.size(); ++i) {
            answer(c.readings[i]);
            form->ReadFromDevice();
        }
        const TAxisLabels shown = AxisLabels(*form);
        // Fewer than two labels would leave no step to check.
        ASSERT_GE(shown.texts.size(), 2) << shown.texts.join(u',').toStdString();
        if (!c.labels.isEmpty()) {
            EXPECT_EQ(shown.texts, c.labels);
        }
        EXPECT_TRUE(shown.allVisible) << shown.texts.join(u',').toStdString();
        // The labels are white, so any sampled background grey above 128 counts as too light to
        // read them on.
        EXPECT_LE(shown.lightestBackground, 128) << "white labels on a light background cannot be read";
        std::optional<qlonglong> step;
        // For 21, 20, 19 the gaps are 1 and 1. value_or(gap) makes the first gap pass, and every
        // later gap must equal it.
        for (qsizetype i = 0; i < shown.texts.size(); ++i) {
            bool whole = false;
            const qlonglong value = shown.texts[i].toLongLong(&whole);
            EXPECT_TRUE(whole) << shown.texts[i].toStdString();
            if (i == 0)
                continue;
            const qlonglong gap = shown.texts[i - 1].toLongLong() - value;
            EXPECT_GT(gap, 0) << "each label once, top to bottom";
            EXPECT_EQ(gap, step.value_or(gap)) << "one step between all";
            step = gap;
        }
        // Emptying the frame between cases means Last() returns this case's window, not one left
        // over from an earlier case.
        frame_.closeAllSubWindows();
        QCoreApplication::processEvents();
    }
}

TEST_F(MonitorActionServiceForms, DiscretInputsColourTheirIndicators) {
    // The word 0x201 is 512 + 1, which sets bits 0 and 9. So inputs 0 and 9 show the open colour
    // and every other input the closed colour.
    AnswerWith(BigEndian(0x201, 4));
    ASSERT_EQ(ShowDiscretsForm(frame_, Context(), clock_), 0);
    auto* form = Last<TDiscretsForm>();
    ASSERT_NE(form, nullptr);
    for (int input = 0; input < kDiscretInputCount; ++input) {
        QLabel* indicator = form->Indicator(input);
        // Each indicator is labelled with its own input number.
        EXPECT_EQ(indicator->text(), QString::number(input));
        EXPECT_EQ(indicator->palette().color(QPalette::Window),
                  input == 0 || input == 9 ? kInputOpenColour : kInputClosedColour)
            << input;
    }
    EXPECT_EQ(form->Indicator(9)->objectName(), "panA");
    EXPECT_EQ(form->ReadTimeText(), "01.05.2026 10:00:00");
    ExpectReadTimeLooksLikeTheStationPanel(form);
    // Three bytes are shorter than the four-byte word, so the read is ignored and input 9 keeps
    // its open colour.
    AnswerWith({0, 0, 0});
    form->ReadFromDevice();
    EXPECT_EQ(form->Indicator(9)->palette().color(QPalette::Window), kInputOpenColour)
        << "a short answer changes nothing";
    ExpectNoOverlapAtMinimumSize(form);
}

TEST_F(MonitorActionServiceForms, ChannelsListTheirRows) {
    // The record is written field by field: the name string, the client byte, the connected byte,
    // the minimum and maximum addresses as dwords, then incoming and outgoing traffic as 64-bit
    // values.
    TWireWriter record;
    record.AddString(QStringLiteral("COM0"));
    for (uint8_t byte : {uint8_t(1), uint8_t(1)})
        record.AddByte(byte);
    record.AddDWord(0x1A);
    record.AddDWord(0x1FFFF);
    record.AddInt64(5000000000);
    record.AddInt64(2);
    AnswerWith(record.Bytes());
    ASSERT_EQ(ShowChannelsForm(frame_, Context(), clock_), 0);
    auto* form = Last<TChannelsForm>();
    ASSERT_NE(form, nullptr);
    const QAbstractItemModel* model = form->Grid()->model();
    ASSERT_EQ(model->rowCount(), 1);
    QStringList row;
    for (int column = 0; column < model->columnCount(); ++column)
        row << model->index(0, column).data().toString();
    // The wire name COM0 is shown as COM1. The connected column has empty text and carries a check
    // state instead. The addresses are hex, padded to four digits, so 0x1FFFF keeps all five
    // digits.
    EXPECT_EQ(row, QStringList({"COM1", "MODBUS", "", "001A", "1FFFF", "5000000000", "2"}));
    EXPECT_EQ(model->index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(form->ReadTimeText(), "01.05.2026 10:00:00");
    ExpectReadTimeLooksLikeTheStationPanel(form);
    ExpectNoOverlapAtMinimumSize(form);
}

TEST_F(MonitorActionServiceForms, OutputButtonsSwitchAndABadPulseIsSelectedForMending) {
    ShowDiscretOutForm(frame_, Context());
    auto* form = Last<TDiscretOutForm>();
    ASSERT_NE(form, nullptr);
    // The form opens with a pulse of 200 and output 0 chosen.
    EXPECT_EQ(form->PulseEdit()->text(), "200");
    EXPECT_EQ(form->OutputChoice()->checkedId(), 0);
    EXPECT_EQ(form->ActiveButton()->toolTip(), QStringLiteral("Реле — в активное состояние"));
    AnswerWith({});
    form->OutputChoice()->button(3)->click();
    form->ActiveButton()->click();
    ASSERT_EQ(link_.requests.size(), 1u);
    // The first six bytes are the two command bytes and the four-byte password. The rest carries
    // output 3, as chosen.
    EXPECT_EQ(TBytes(link_.requests[0].begin() + 6, link_.requests[0].end()), (TBytes{0, 0, 0, 3, 0}));

    // A negative pulse is refused without sending anything. Its text is selected so the operator
    // can type over it.
    form->PulseEdit()->setText(QStringLiteral("-5"));
    form->PulseButton()->click();
    EXPECT_EQ(link_.requests.size(), 1u);
    EXPECT_EQ(form->PulseEdit()->selectedText(), "-5");
    EXPECT_FALSE(form->MayAutoPoll());
    ExpectNoOverlapAtMinimumSize(form);
}

TEST_F(MonitorActionServiceForms, AtConsoleShowsTheAnswersAndTheRunTime) {
    ShowAtForm(frame_, Context(), clock_);
    auto* form = Last<TAtForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(frame_.subWindowList().back()->isMaximized());
    TWireWriter answer;
    answer.AddString(QStringLiteral("\r\nOK\r\n"));
    AnswerWith(answer.Bytes());
    // The empty middle line is skipped, so only two commands are sent.
    form->Commands()->setPlainText(QStringLiteral("AT\n\nATI"));
    form->WriteToDevice();
    EXPECT_EQ(link_.requests.size(), 2u);
    // Each "\r\nOK\r\n" answer loses its CRs and becomes "\nOK\n". Joined by one newline, the two
    // answers give "\nOK\n\n\nOK\n".
    EXPECT_EQ(form->Results()->toPlainText(), QStringLiteral("\nOK\n\n\nOK\n"));
    EXPECT_EQ(form->RunTimeText(), "01.05.2026 10:00:00");
    EXPECT_FALSE(form->MayAutoPoll()) << "a read sends the commands";
    ExpectNoOverlapAtMinimumSize(form);
}

TEST_F(MonitorActionServiceForms, PasswordEditsShowTheLinksPasswordMasked) {
    ShowChangePassForm(frame_, Context(), link_.settings);
    auto* form = Last<TChangePassForm>();
    ASSERT_NE(form, nullptr);
    // The link's password is shown in decimal. Ten characters is exactly the width of the largest
    // 32-bit unsigned number, 4294967295.
    EXPECT_EQ(form->Password()->text(), QString::number(0x01020304));
    EXPECT_EQ(form->Confirmation()->text(), QString::number(0x01020304));
    EXPECT_EQ(form->Password()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->Password()->maxLength(), 10);
    AnswerWith({});
    form->Password()->setText(QStringLiteral("77"));
    form->Confirmation()->setText(QStringLiteral("77"));
    form->WriteToDevice();
    // Writing stores the typed number in the link's password as an integer.
    EXPECT_EQ(link_.password.Password, 77);
    EXPECT_FALSE(form->MayAutoPoll()) << "a read would overwrite what the operator typed";
    ExpectNoOverlapAtMinimumSize(form);
}

TEST_F(MonitorActionServiceForms, TimeSourceOpensOnlyWithBothTimes) {
    // Every answer carries id 0x68 whatever was asked, so the form's reads of its two times cannot
    // both match. The opener then shows the info line and opens nothing.
    AnswerWith(Concat({{0x68}, BigEndian(1767225600000, 8)}));
    EXPECT_EQ(ShowItvTimeForm(frame_, Context()), 1);
    EXPECT_EQ(boxes_.Lines(),
              QStringList{QStringLiteral("info: ИТВ не подключён или время ещё не синхронизировалось.")});
    // Echoing request.back(), the id that was asked for, makes both reads match. Both therefore
    // show the same value, with the last three digits as the milliseconds .250.
    link_.answer = [](const TBytes& request) {
        return std::optional<TBytes>(Answer(0, 0, Concat({{request.back()}, BigEndian(1767225600250, 8)})));
    };
    ASSERT_EQ(ShowItvTimeForm(frame_, Context()), 0);
    auto* form = Last<TItvTimeForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ItvText(), "01.01.2026 00:00:00.250");
    EXPECT_EQ(form->DeviceText(), "01.01.2026 00:00:00.250");
    ExpectNoOverlapAtMinimumSize(form);
}

TEST_F(MonitorActionServiceForms, QuickStandButtonsAndItsOwnCloseRule) {
    ShowQuickStandForm(frame_, Context());
    auto* form = Last<TQuickStandForm>();
    ASSERT_NE(form, nullptr);
    // Buttons are addressed by two indices.
    QToolButton* button = form->Button(2, 1);
    EXPECT_EQ(button->text(), "1131");
    EXPECT_EQ(button->toolTip(), QStringLiteral("COM2: №1"));
    EXPECT_EQ(form->Button(8, 30)->text(), "121F");

    bool closedDuringWrite = true;
    bool enabledDuringWrite = true;
    // Runs while the click's request is in flight. It records whether the form was disabled at
    // that moment and whether closing its subwindow was allowed.
    link_.duringRequest = [&] {
        enabledDuringWrite = form->isEnabled();
        closedDuringWrite = frame_.subWindowList().back()->close();
    };
    AnswerWith({});
    button->click();
    EXPECT_FALSE(closedDuringWrite);
    EXPECT_FALSE(enabledDuringWrite);
    // The form is re-enabled once the write has returned.
    EXPECT_TRUE(form->isEnabled());
    ExpectNoOverlapAtMinimumSize(form);

    link_.duringRequest = nullptr;
    // A busy link alone does not stop this window from closing.
    link_.busy = true;  // another window's request
    EXPECT_TRUE(frame_.subWindowList().back()->close());
}

TEST_F(MonitorActionServiceForms, PeriodicRestartLogsItsStepsAndStateInformationShowsItsLines) {
    // The deadline and the ready flag outlive the form. The form reads the flag and writes it
    // through the getter and setter pair passed below.
    TRestartDeadline deadline;
    bool ready = true;
    ShowPeriodicalRestartForm(frame_, Context(), link_.settings, clock_, deadline,
                              {[&] { return ready; }, [&](bool value) { ready = value; }});
    auto* restart = Last<TPeriodicalRestartForm>();
    ASSERT_NE(restart, nullptr);
    // At the set moment, one read logs a single line that announces a wait of 30 seconds.
    restart->ReadFromDevice();
    EXPECT_EQ(restart->Log()->toPlainText(), QStringLiteral("01.05.2026 10:00:00 — на связи, ждём 30 секунд..."));
    EXPECT_TRUE(restart->MayAutoPoll());
    ExpectNoOverlapAtMinimumSize(restart);

    TWireWriter text;
    // A zero-length text makes the opener return 1 and add no window.
    AnswerWith({0, 0});
    EXPECT_EQ(ShowDebugInfoForm(frame_, Context()), 1) << "an empty text opens nothing";
    // A bare "\r" separates lines, so the memo gets two blocks.
    text.AddString(QStringLiteral("uptime 5\rfree 100"));
    AnswerWith(text.Bytes());
    ASSERT_EQ(ShowDebugInfoForm(frame_, Context()), 0);
    auto* info = Last<TDebugInfoForm>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Memo()->document()->blockCount(), 2);
    // An error answer to a refresh empties the memo rather than keeping the old text.
    link_.answer = [](const TBytes&) { return std::optional<TBytes>(ErrorAnswer(1, 6)); };
    info->ReadFromDevice();
    EXPECT_TRUE(info->Memo()->toPlainText().isEmpty());
    ExpectNoOverlapAtMinimumSize(info);
}

TEST_F(MonitorActionServiceForms, UserwareWindowOpensOnlyAfterTheReadAndRefusesABadChoice) {
    // When the current version cannot be read, the opener shows an error and opens nothing.
    link_.answer = [](const TBytes&) { return std::optional<TBytes>(ErrorAnswer(0, 6)); };
    EXPECT_EQ(ShowUserwareUpdateForm(frame_, Context(), link_.settings), 1);
    EXPECT_EQ(boxes_.Lines().back(), QStringLiteral("error: Не удалось получить текущую версию ВПО устройства."));

    // The form is built directly, with device details handed in, instead of going through the
    // opener's read.
    auto* form = new TUserwareUpdateForm(Context(), link_.settings, link_.selected, {"TC65i", 2.0, "3.10.1", 0}, 1000);
    QMdiSubWindow* child = AddDeviceWindow(frame_, form);
    child->show();
    EXPECT_EQ(form->findChild<QLabel*>("lCurrentVersion")->text(), "3.10.1");
    EXPECT_EQ(form->NewVersionText(), QStringLiteral("неизвестно"));
    // The chooser is replaced, so no file dialog opens. It returns a path that does not exist.
    form->SetJadChooser([] { return QStringLiteral("/nonexistent/KW.jad"); });
    boxes_.Clear();
    form->ChooseJad();
    // The package check runs without blocking the caller, so the test waits for Checking() to turn
    // false before reading the boxes.
    ASSERT_TRUE(WaitUntil([form] { return !form->Checking(); })) << "the package check ended";
    EXPECT_EQ(boxes_.Lines(), QStringList{QStringLiteral("error: Файл JAD не существует.")});
    // A refused file leaves the file-name field empty.
    EXPECT_TRUE(form->JadFileName()->text().isEmpty());
    ExpectNoOverlapAtMinimumSize(form);
}

TEST_F(MonitorActionServiceForms, UserwareWindowAnswersWhileAPackageIsCheckedAndOtmenaEndsTheCheck) {
    auto* form = new TUserwareUpdateForm(Context(), link_.settings, link_.selected, {"TC65i", 2.0, "3.10.1", 0}, 1000);
    AddDeviceWindow(frame_, form)->show();
    // This loader never finishes on its own; it only stops when the check is cancelled.
    TEndlessLoader slow;
    form->SetPackageLoader(slow.Loader());
    form->SetJadChooser([] { return QStringLiteral("/packages/KW.jad"); });
    form->ChooseJad();
    ASSERT_TRUE(form->Checking());
    EXPECT_FALSE(form->CancelCheckButton()->isHidden());
    bool turned = false;
    // A zero-delay timer firing while Checking() is still true proves the event loop turns during
    // the check.
    QTimer::singleShot(0, [&] { turned = form->Checking(); });
    EXPECT_TRUE(WaitUntil([&] { return turned; })) << "the event loop turns while the check runs";
    EXPECT_TRUE(WaitUntil([&] {
        return form->ProgressText().startsWith(QStringLiteral("Проверка пакета: ")) && form->Progress()->value() > 0;
    })) << form->ProgressText().toStdString();
    // A write while the check runs sends nothing.
    form->WriteToDevice();
    EXPECT_TRUE(link_.requests.empty()) << "nothing is sent while the package is checked";

    form->CancelCheckButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !form->Checking(); })) << "\"Отмена\" ended the check";
    // Cancel reaches the loader itself, not only the form.
    EXPECT_TRUE(slow.sawCancel);
    // A cancelled check shows no message box, clears the file name and the new version, and hides
    // the cancel button and the progress text.
    EXPECT_TRUE(boxes_.Lines().isEmpty()) << "a cancel is no error";
    EXPECT_TRUE(form->JadFileName()->text().isEmpty());
    EXPECT_EQ(form->NewVersionText(), QStringLiteral("неизвестно"));
    EXPECT_TRUE(form->CancelCheckButton()->isHidden());
    EXPECT_TRUE(form->ProgressText().isEmpty());

    // Closed in the middle of a check: the window goes and the check stops.
    TEndlessLoader abandoned;
    form->SetPackageLoader(abandoned.Loader());
    form->ChooseJad();
    ASSERT_TRUE(form->Checking());
    // QPointer turns null once the form is destroyed.
    const QPointer<TUserwareUpdateForm> watched(form);
    EXPECT_TRUE(frame_.subWindowList().back()->close());
    ASSERT_TRUE(WaitUntil([&] {
        // DeferredDelete events are flushed explicitly, because processEvents() alone does not
        // delete objects that deleteLater() posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return watched.isNull();
    })) << "the closed window is destroyed";
    // Closing the window cancelled its running check.
    EXPECT_TRUE(abandoned.sawCancel) << "and its check stopped";
}

TEST_F(MonitorActionServiceForms, UserwareWindowRefusesACraftedPackageNamingTheFile) {
    QTemporaryDir folder;
    // Ten entries sharing one stream: once accepted after half a minute's freeze.
    TCraftedZip zip;
    zip.Whole(kJarManifest, "Manifest-Version: 1.0\n");
    // One deflate stream that expands to 4 << 20 bytes (4194304) is stored once, and its offset is
    // kept.
    const QByteArray stream = Deflated({}, 4 << 20);
    const uint32_t offset = zip.Local("f0", stream);
    // Every one of the ten central entries points at that same offset, size and CRC, so each pair
    // of entries claims the same archive bytes.
    for (int i = 0; i < 10; ++i)
        zip.Entry("f" + QByteArray::number(i), offset, uint32_t(stream.size()), 4 << 20, Crc({}, 4 << 20));
    WriteFile(folder.filePath("KW.jar"), zip.Bytes());
    // The declared jar size matches the archive's real size, so the refusal must come from the
    // overlapping entries and not from a size mismatch.
    WriteFile(folder.filePath("KW.jad"), "MIDlet-Version: 3.10.2R2\nMIDlet-Jar-Size: " +
                                             QByteArray::number(zip.Bytes().size()) + "\nBuild-Time: 20240305140709\n");
    auto* form = new TUserwareUpdateForm(Context(), link_.settings, link_.selected, {"TC65i", 2.0, "3.10.1", 0}, 1000);
    AddDeviceWindow(frame_, form)->show();
    form->SetJadChooser([&] { return folder.filePath("KW.jad"); });
    form->ChooseJad();
    ASSERT_TRUE(WaitUntil([form] { return !form->Checking(); })) << "the package check ended";
    EXPECT_EQ(boxes_.Lines(), QStringList{QStringLiteral(
                                  "error: Файл JAR \"KW.jar\" не принят: записи \"f0\" и \"f1\" занимают одни и те же "
                                  "байты архива.")});
    // No package is kept after the refusal.
    EXPECT_FALSE(form->Logic().Package());
}

}  // namespace
