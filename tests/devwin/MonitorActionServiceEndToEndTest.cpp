// The monitor, action and service windows through their openers, the
// password change and the userware upload, over the program's own link host
// and protocol to the controller simulator in its own process.
#include "DebianPython.h"
#include "ExternalTool.h"
#include "HostTestSupport.h"
#include "Loger.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "SimProcess.h"
#include "TestApplication.h"
#include "WidgetApplication.h"
#include "atcommand/AtForm.h"
#include "channels/ChannelsForm.h"
#include "commands/MdiChildFrame.h"
#include "discrete/DiscretOutForm.h"
#include "discrete/DiscretsForm.h"
#include "mainwin/MainLinkUi.h"
#include "messages/TC65.h"
#include "password/ChangePassForm.h"
#include "protocol/SimpleProtocol.h"
#include "service/ItvTimeForm.h"
#include "service/QuickStandForm.h"
#include "service/ServiceForms.h"
#include "trend/TrendForm.h"
#include "userware/UserwareUpdateForm.h"

#include <QButtonGroup>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The main window's side of the host, with a hook into the link's status
// texts: it runs while a request waits.
class THookedLinkUi : public TMainLinkUi {
public:
    using TMainLinkUi::TMainLinkUi;
    // Called after the base class has set the status text; while it is set, it runs on every
    // status text, including those shown while a request waits for its answer.
    std::function<void(const QString&)> onStatus;

    void SetStatusText(const QString& text) override {
        TMainLinkUi::SetStatusText(text);
        if (onStatus)
            onStatus(text);
    }
};

// Scenario for the simulator's controller. Its password 5907 is 0x1713, which is the four bytes
// after the first two in the expected request hex below. maxAddress 131071 is 0x1FFFF, the form
// the channel grid shows. The incoming count of 5000000000 does not fit in 32 bits. The state text
// uses \r between its lines.
const char* const kController = R"({
  "password": 5907,
  "params": {"41": 23, "43": "3000000000", "45": 800000, "104": "2026-01-01T10:00:00.250",
             "105": "2026-01-01T10:00:01.500", "33": "TC65i", "34": "REVISION 02.000", "35": "3.10.1",
             "36": "2020-01-15T12:00:00"},
  "inputs": 513,
  "channels": [{"name": "COM0", "client": 1, "connected": true, "minAddress": 26, "maxAddress": 131071,
                "incoming": 5000000000, "outgoing": 7}],
  "stateText": "GPRS: подключён\rCSQ: 23",
  "at": {"AT+CSQ": "\r\n+CSQ: 23,99\r\n\r\nOK\r\n"},
  "restartSilenceMs": 0
})";

// The base class is constructed before any member, so whatever it sets up exists before the
// widgets and link objects below are built.
class MonitorActionServiceEndToEnd : public ::testing::Test, TApplicationFirst {
protected:
    // Sets up the host before any window opens: the serial port, the packet data limit, the shared
    // protocol settings and the device password 5907, which matches the scenario. It also sets the
    // selected station's name, address and type, then attaches the log and auto-poll to the link
    // UI.
    MonitorActionServiceEndToEnd() {
        host_.SetSerialPort(std::make_unique<TQtSerialPort>());
        host_.CreateProtocolObject().SetMaxPacketData(200);
        host_.State().ProtocolSettings = kSettings;
        host_.State().DevicePassword = {5907, true};
        TStancDescription& station = host_.State().SelectedState.Station;
        station.Name = QStringLiteral("Стенд");
        station.Address = 0x1AAA;
        station.Typ = 10;
        // ui_ and host_ are declared, and so constructed, before this body runs, so both can be
        // used here.
        ui_.Attach({.Log = &log_, .AutoPoll = &autoPoll_});
    }
    // Sub-windows are closed while the host still holds its port, and only then is the port
    // closed.
    ~MonitorActionServiceEndToEnd() override {
        frame_.closeAllSubWindows();
        host_.ClosePort();
    }

    // The controller object goes into the scenario's "controller" key. The optional `more` text
    // follows it inside the same object, so it must begin with a comma. Without extra arguments
    // the simulator listens on TCP port 0.
    void StartSimulator(const QString& controller, QStringList extra = {{"--tcp", "0"}}, const QString& more = {}) {
        QString error;
        const QByteArray scenario = QStringLiteral(R"({"controller": %1 %2})").arg(controller, more).toUtf8();
        ASSERT_TRUE(sim_->Start(TSimProcess::Program(), extra, scenario, error)) << error.toStdString();
        // Any earlier port is closed before the host is pointed at the new simulator's line. A
        // "--pty" argument selects the pseudo-terminal line instead of TCP.
        host_.ClosePort();
        UseSimulatorLine(host_, sim_->Address(), extra.contains("--pty"));
    }

    // The commands that get no answer may still be on their way when the
    // upload returns: waits until the simulator has seen at least count.
    qsizetype RequestsSeen(const QString& prefix, qsizetype count) const {
        // Blocks on the simulator's log until the predicate holds, then counts again, so the
        // result can exceed count.
        sim_->WaitForLog([&](const auto&) { return Requests(prefix).size() >= count; });
        return Requests(prefix).size();
    }

    // The request messages the simulator got whose hex begins so.
    QStringList Requests(const QString& prefix) const {
        // The prefix match ignores case, while the returned hex is always upper case, so expected
        // strings must be written in upper case.
        QStringList found;
        for (const QJsonObject& line : sim_->Log("request"))
            if (line.value("hex").toString().startsWith(prefix, Qt::CaseInsensitive))
                found << line.value("hex").toString().toUpper();
        return found;
    }

    // Every opener gets the same host and scripted boxes, so all windows share one link and one
    // record of shown boxes.
    TDeviceWindowContext Context() { return {host_, boxes_}; }
    template <typename Form>
    Form* Last() {
        // Looks only at the newest sub-window. The result is null when there are no sub-windows or
        // when that window's widget is of another type.
        return frame_.subWindowList().isEmpty() ? nullptr
                                                : dynamic_cast<Form*>(frame_.subWindowList().back()->widget());
    }

    // These settings are copied into the host state in the constructor. ExpectSettingsAsBefore
    // compares against them after each upload.
    static constexpr TProtocolSettings kSettings{2000, 3000, 3, 4};
    QTemporaryDir files_;
    TCommandStates commands_;
    TScriptedMessageBoxes boxes_;
    TStringListLogLines logPane_;
    // Needs files_, which is declared above it. The members are built in declaration order, so
    // moving one above what it uses breaks construction.
    TLoger log_{files_.filePath("desk.log"), &logPane_};
    // The password callback only sets Entered on the password it is given, so no request waits for
    // a typed password.
    THookedLinkUi ui_{commands_, boxes_, [](TDevicePassword& password) { password.Entered = true; }};
    TQtLinkEnvironment env_;
    TLinkHost host_{ui_, env_};
    std::unique_ptr<TSimProcess> sim_ = std::make_unique<TSimProcess>();
    TSystemLocalClock clock_;
    QMdiArea frame_;
    TMdiChildFrame children_{frame_, {}};
    // Every method does nothing, so auto-poll reads only when the test calls Tick() itself.
    struct TManualTimer : IPollTimer {
        void SetInterval(int) override {}
        void Start() override {}
        void Stop() override {}
    } timer_;
    TAutoPoll autoPoll_{children_, timer_, host_, commands_};
};

TEST_F(MonitorActionServiceEndToEnd, EveryWindowThroughItsOpener) {
    StartSimulator(QString::fromUtf8(kController));
    // 0 means the window opened. Its single read carries the password 0x1713 (5907) and the
    // parameter 0x2B after two zero bytes.
    ASSERT_EQ(ShowTrendForm(frame_, Context(), 0x2B), 0);
    EXPECT_EQ(Requests("0000000017132B").size(), 1u) << "0/0, password 5907, parameter 0x2B";

    ASSERT_EQ(ShowDiscretsForm(frame_, Context(), clock_), 0);
    // The scenario's inputs 513 are 512 + 1, bits 0 and 9 set; indicator 9 is expected in the open
    // colour.
    EXPECT_EQ(Last<TDiscretsForm>()->Indicator(9)->palette().color(QPalette::Window), kInputOpenColour);

    ASSERT_EQ(ShowChannelsForm(frame_, Context(), clock_), 0);
    const QAbstractItemModel* channels = Last<TChannelsForm>()->Grid()->model();
    ASSERT_EQ(channels->rowCount(), 1);
    // The scenario names the channel COM0, while the grid's first column is expected to show COM1.
    EXPECT_EQ(channels->index(0, 0).data().toString(), "COM1");
    EXPECT_EQ(channels->index(0, 4).data().toString(), "1FFFF");
    EXPECT_EQ(channels->index(0, 5).data().toString(), "5000000000");

    ShowDiscretOutForm(frame_, Context());
    auto* outputs = Last<TDiscretOutForm>();
    outputs->OutputChoice()->button(2)->click();
    outputs->InactiveButton()->click();
    // Choosing output 2 and clicking the inactive button sends exactly one request of this kind.
    EXPECT_EQ(Requests("0501"), QStringList{"0501000017130000000201"});

    ASSERT_EQ(ShowItvTimeForm(frame_, Context()), 0);
    EXPECT_EQ(Last<TItvTimeForm>()->ItvText(), "01.01.2026 10:00:00.250");
    EXPECT_EQ(Last<TItvTimeForm>()->DeviceText(), "01.01.2026 10:00:01.500");

    ASSERT_EQ(ShowDebugInfoForm(frame_, Context()), 0);
    // The \r separators of the scenario's state text appear as line breaks in the memo.
    EXPECT_EQ(Last<TDebugInfoForm>()->Memo()->toPlainText(), QStringLiteral("GPRS: подключён\nCSQ: 23"));

    ShowChangePassForm(frame_, Context(), host_.State().ProtocolSettings);
    EXPECT_EQ(Last<TChangePassForm>()->Password()->text(), "5907");

    ASSERT_EQ(ShowUserwareUpdateForm(frame_, Context(), host_.State().ProtocolSettings), 0);
    EXPECT_EQ(Last<TUserwareUpdateForm>()->findChild<QLabel*>("lCurrentVersion")->text(), "3.10.1");
    EXPECT_EQ(Last<TUserwareUpdateForm>()->findChild<QLabel*>("lCurrentDate")->text(), "15.01.2020 12:00:00");

    TRestartDeadline deadline;
    bool ready = false;
    ShowPeriodicalRestartForm(frame_, Context(), host_.State().ProtocolSettings, clock_, deadline,
                              {[&] { return ready; }, [&](bool value) { ready = value; }});
    ASSERT_NE(Last<TPeriodicalRestartForm>(), nullptr);

    // Auto-poll reads the trend, inputs, channels and state windows; never
    // the AT console, whose read sends commands.
    ShowAtForm(frame_, Context(), clock_);
    auto* at = Last<TAtForm>();
    at->Commands()->setPlainText(QStringLiteral("AT+CSQ\n\nATI"));
    at->ReadFromDevice();
    // The empty middle line sends nothing, so three lines give two requests. Only AT+CSQ has a
    // scripted reply.
    EXPECT_EQ(Requests("0305").size(), 2u) << "two 3/5 for three lines, one of them empty";
    EXPECT_EQ(at->Results()->toPlainText(), QStringLiteral("\n+CSQ: 23,99\n\nOK\n\n\nOK\n"));
    at->parentWidget()->showNormal();
    // Every child, including the AT console, is restored to its normal state before the poll tick.
    for (QMdiSubWindow* child : frame_.subWindowList())
        child->showNormal();
    // One tick adds exactly one read of each polled kind, taking each count from 1 to 2, while the
    // AT console's count stays at 2.
    autoPoll_.SelectPeriod(1);
    autoPoll_.Start();
    autoPoll_.Tick();
    autoPoll_.Stop();
    EXPECT_EQ(Requests("0305").size(), 2u);
    EXPECT_EQ(Requests("0000000017132B").size(), 2u);
    EXPECT_EQ(Requests("0500").size(), 2u);
    EXPECT_EQ(Requests("0600").size(), 2u);
    EXPECT_EQ(Requests("0601").size(), 2u);
    // Across all of these windows, the only box is the one from the output change.
    EXPECT_EQ(boxes_.Lines(), QStringList{QStringLiteral("info: Состояние дискретного вывода изменено.")});
}

TEST_F(MonitorActionServiceEndToEnd, QuickStandLeavesTheAddressInTheController) {
    StartSimulator(QString::fromUtf8(kController));
    ShowQuickStandForm(frame_, Context());
    // Writing from the quick stand shows one info box. The read below then checks the written
    // values: a DWord 0x1131 for each of the first five ids and true for the last two.
    Last<TQuickStandForm>()->Button(2, 1)->click();
    EXPECT_EQ(boxes_.Lines(), QStringList{QStringLiteral("info: Данные записаны.")});
    const auto response = RequestParams({10, 72, 73, 82, 83, 75, 86}, host_, host_.State().SelectedState);
    ASSERT_TRUE(response);
    for (uint8_t id : {10, 72, 73, 82, 83}) {
        EXPECT_EQ(response->ReadByte(), id);
        EXPECT_EQ(response->ReadDWord(), 0x1131u) << int(id);
    }
    for (uint8_t id : {75, 86}) {
        EXPECT_EQ(response->ReadByte(), id);
        EXPECT_TRUE(response->ReadBoolean()) << int(id);
    }
}

TEST_F(MonitorActionServiceEndToEnd, AfterAPasswordChangeRequestsCarryTheNewOneAndNoDigitsAreShown) {
    StartSimulator(QString::fromUtf8(kController));
    ShowChangePassForm(frame_, Context(), host_.State().ProtocolSettings);
    auto* form = Last<TChangePassForm>();
    form->Password()->setText(QStringLiteral("8642097"));
    form->Confirmation()->setText(QStringLiteral("8642097"));
    // The change shows one success box and sends one request of this kind.
    form->WriteToDevice();
    EXPECT_EQ(boxes_.Lines(), QStringList{QStringLiteral("info: Новый пароль успешно установлен.")});
    EXPECT_EQ(Requests("0002").size(), 1u);

    // The next read carries the new password: 8642097 is 0x0083DE31, which sits between the
    // leading 0000 and the parameter 0x29.
    ASSERT_EQ(ShowTrendForm(frame_, Context(), 0x29), 0);
    const QStringList reads = Requests("0000");
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_EQ(reads.back(), "00000083DE3129") << "8642097 = 0x0083DE31";
    // Back to the first password, through the same path.
    form->Password()->setText(QStringLiteral("5907"));
    form->Confirmation()->setText(QStringLiteral("5907"));
    form->WriteToDevice();

    EXPECT_EQ(host_.State().DevicePassword.Password, 5907);
    // If the log file cannot be opened, this yields an empty array, so only the pane and the boxes
    // are searched.
    const QByteArray logFile = [&] {
        QFile file(files_.filePath("desk.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString everything = logPane_.Lines().join('\n') + QString::fromUtf8(logFile) + boxes_.Lines().join('\n');
    // Neither the new password nor the old one may appear in the log pane, the log file or any
    // message box.
    for (const char* password : {"8642097", "5907"})
        EXPECT_FALSE(everything.contains(QLatin1String(password))) << password << "\n" << everything.toStdString();
}

// A userware package made at test time: a JAR of 256 KiB that Python's
// zipfile writes, and its JAD.
class UserwareEndToEnd : public MonitorActionServiceEndToEnd {
protected:
    // Builds a stored (uncompressed) JAR whose class entry is 262144 − 262 bytes. The assert below
    // then requires the archive's own records to take exactly the remaining 262 bytes. The JAD
    // records the real JAR size.
    void SetUp() override {
        const char* script = R"(
import sys, os, zipfile
folder = sys.argv[1]
with zipfile.ZipFile(os.path.join(folder, "KW.jar"), "w", zipfile.ZIP_STORED) as z:
    z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n")
    z.writestr("kw/Main.class", bytes((i * 7919 + i // 251) % 256 for i in range(262144 - 262)))
size = os.path.getsize(os.path.join(folder, "KW.jar"))
with open(os.path.join(folder, "KW.jad"), "w") as jad:
    jad.write("MIDlet-Name: KW\nMIDlet-Version: 3.10.2R2\nMIDlet-Jar-Size: %d\nBuild-Time: 20240305140709\n" % size)
)";
        RunDebianPython(script, {package_.path()});
        ASSERT_EQ(QFileInfo(package_.filePath("KW.jar")).size(), 262144) << "64 blocks of 4096 bytes";
        ASSERT_TRUE(store_.isValid());
    }

    // Reads the controller's userware info first, so the window's read comes before any upload
    // request. A failed read only records a failure and builds the form from default info.
    TUserwareUpdateForm* OpenUpdateWindow() {
        const auto controller = ReadUserwareInfo(host_, host_.State().SelectedState);
        EXPECT_TRUE(controller);
        auto* form = new TUserwareUpdateForm(Context(), host_.State().ProtocolSettings, host_.State().SelectedState,
                                             controller.value_or(TControllerUserware{}), kBlockWaitMs);
        AddDeviceWindow(frame_, form)->show();
        form->SetJadChooser([this] { return package_.filePath("KW.jad"); });
        // The chooser returns the test JAD instead of asking. The check runs on until Checking()
        // turns false, and the new version then comes from the JAD's MIDlet-Version.
        form->ChooseJad();
        EXPECT_TRUE(WaitUntil([form] { return !form->Checking(); })) << "the package check ended";
        EXPECT_EQ(form->NewVersionText(), "3.10.2R2");
        return form;
    }

    // The stored file equals the package's, as Python compares them.
    bool StoredWhole(const QString& stored, const QString& original) const {
        // filecmp with shallow=False compares contents, not just file stats. The script prints
        // True or False, which is compared after trimming.
        return RunDebianPython("import filecmp, sys; print(filecmp.cmp(sys.argv[1], sys.argv[2], shallow=False))",
                               {store_.filePath(stored), package_.filePath(original)})
                   .trimmed() == "True";
    }
    qint64 StoredSize(const QString& name) const { return QFileInfo(store_.filePath(name)).size(); }

    // Each upload may change protocol settings while it runs; all four fields must be back at
    // kSettings afterwards.
    void ExpectSettingsAsBefore() {
        const TProtocolSettings& now = host_.State().ProtocolSettings;
        EXPECT_EQ(now.DataTimeout, kSettings.DataTimeout);
        EXPECT_EQ(now.ReceiptTimeout, kSettings.ReceiptTimeout);
        EXPECT_EQ(now.DataAttempts, kSettings.DataAttempts);
        EXPECT_EQ(now.ReceiptSends, kSettings.ReceiptSends);
    }

    static constexpr double kBlockWaitMs = 3000;
    QTemporaryDir package_;
    QTemporaryDir store_;
};

struct TUploadLine {
    const char* name;
    QStringList arguments;
};

class UserwareOnEachLine : public UserwareEndToEnd, public ::testing::WithParamInterface<TUploadLine> {};

TEST_P(UserwareOnEachLine, BothFilesAreStoredByteForByteAndStartOnlyAfterYes) {
    // The simulator writes received files into store_, where StoredWhole and StoredSize read them.
    StartSimulator(QString::fromUtf8(kController), GetParam().arguments + QStringList{"--file-store", store_.path()});
    TUserwareUpdateForm* form = OpenUpdateWindow();
    boxes_.Answer(TMessageAnswer::Yes);
    form->WriteToDevice();
    EXPECT_EQ(boxes_.Lines().size(), 1) << boxes_.Lines().join('\n').toStdString();
    EXPECT_TRUE(StoredWhole("KW.JAD.upd", "KW.jad"));
    EXPECT_TRUE(StoredWhole("KW.JAR.upd", "KW.jar"));
    // The file log holds 65 entries: one block for the small JAD and 262144 / 4096 = 64 blocks for
    // the JAR.
    EXPECT_EQ(sim_->Log("file").size(), 1u + 64u) << "one JAD block and 256 KiB in 4096-byte blocks";
    EXPECT_EQ(Requests("030D").size(), 1u);
    EXPECT_EQ(RequestsSeen("030E", 1), 1);
    EXPECT_EQ(RequestsSeen("0307", 1), 1);
    ExpectSettingsAsBefore();
    // The progress text is cleared once the upload returns.
    EXPECT_TRUE(form->ProgressText().isEmpty());

    // A second upload answered No still ends the transfer, a second 030E, but sends no start
    // request.
    boxes_.Answer(TMessageAnswer::No);
    form->WriteToDevice();
    EXPECT_EQ(RequestsSeen("030E", 2), 2);
    EXPECT_EQ(Requests("0307").size(), 1u) << "no start after No";
    ExpectSettingsAsBefore();
}

// Each line's name becomes the instance's test-name suffix.
INSTANTIATE_TEST_SUITE_P(Lines, UserwareOnEachLine,
                         ::testing::Values(TUploadLine{"Tcp", {"--tcp", "0"}},
                                           TUploadLine{"PtyWithReceipts", {"--pty"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every case fails on the JAR's third block, whose bytes are 2 × 4096 = 8192 to 3 × 4096 − 1 =
// 12287.
TEST_F(UserwareEndToEnd, AFailedBlockStopsTheUploadAndTheNextRunStoresItWhole) {
    // Requests of the first run: 0/0 (the window's read), 3/13, the JAD's
    // block, then the JAR's blocks: the JAR's third block is request 6.
    struct Case {
        const char* name;
        QString more;  // scenario parts after the controller
        QString controllerError;
        int storedJarBlocks;
    } cases[] = {
        {"a silent block", R"(, "answers": [{"match": "0200", "skip": 3, "times": 1}])", {}, 2},
        {"an answer with a bad CRC", R"(, "faults": [{"fault": "badCrc", "request": 6}])", {}, 3},
        {"a refused block", {}, QStringLiteral("\nНеверный формат запроса (некорректные данные)."), 2},
    };
    // Each case starts a fresh simulator process and closes the previous windows, so request
    // counts and stored files start from zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the refused-block case, an error rule is spliced into the scenario right after
        // restartSilenceMs. The expected message then gains the controller's error line.
        const QString controller =
            c.controllerError.isEmpty()
                ? QString::fromUtf8(kController)
                : QString::fromUtf8(kController)
                      .replace(R"("restartSilenceMs": 0)",
                               R"("restartSilenceMs": 0, "errors": [{"kind": 2, "code": 0, "error": 3, "skip": 3}])");
        sim_ = std::make_unique<TSimProcess>();
        StartSimulator(controller, {"--tcp", "0", "--file-store", store_.path()}, c.more);
        boxes_.Clear();
        frame_.closeAllSubWindows();
        TUserwareUpdateForm* form = OpenUpdateWindow();
        form->WriteToDevice();
        ASSERT_EQ(boxes_.Shown().size(), 1u) << boxes_.Lines().join('\n').toStdString();
        EXPECT_EQ(boxes_.Lines()[0], QStringLiteral("error: Ошибка передачи файла.\nФайл KW.JAR.upd, блок 3 из 64, "
                                                    "байты 8192–12287.") +
                                         c.controllerError);
        // With a bad CRC only the answer is spoiled, so the simulator has already stored the third
        // block (3 × 4096). In the other two cases only two blocks are stored.
        EXPECT_EQ(StoredSize("KW.JAR.upd"), c.storedJarBlocks * 4096);
        // After a failed block neither the transfer's end nor the start is sent.
        EXPECT_TRUE(Requests("030E").isEmpty());
        EXPECT_TRUE(Requests("0307").isEmpty());
        ExpectSettingsAsBefore();

        boxes_.Clear();
        boxes_.Answer(TMessageAnswer::No);
        form->WriteToDevice();
        EXPECT_TRUE(StoredWhole("KW.JAR.upd", "KW.jar"));
        // The second run, answered No, completes the file and sends one end request in total, so
        // none was sent after the failure.
        EXPECT_EQ(RequestsSeen("030E", 1), 1) << "the end of the transfer went once: not after the failure";
        ExpectSettingsAsBefore();
    }
}

TEST_F(UserwareEndToEnd, MidUploadCloseWriteAndAutoPollLeaveItRunning) {
    // The JAR's second block is answered late: request 6 after the trend's
    // read, the window's read, 3/13, the JAD and the JAR's first block.
    StartSimulator(QString::fromUtf8(kController), {"--tcp", "0", "--file-store", store_.path()},
                   R"(, "faults": [{"fault": "delayAnswer", "delayMs": 800, "request": 6}])");
    // The trend's read comes first, so the delayed request 6 is the JAR's second block.
    ASSERT_EQ(ShowTrendForm(frame_, Context(), 0x29), 0);
    TUserwareUpdateForm* form = OpenUpdateWindow();
    frame_.setActiveSubWindow(frame_.subWindowList().back());
    autoPoll_.SelectPeriod(1);
    autoPoll_.Start();
    TDeviceDispatch dispatch(children_);
    bool checked = false;
    // Runs the checks once, while the delayed block's answer is awaited: the status shows data
    // reception and the progress already counts the first 4096 bytes.
    ui_.onStatus = [&](const QString& text) {
        // While the late block's answer is awaited: the first block is through.
        if (checked || text != QStringLiteral("Прием данных") ||
            !form->ProgressText().startsWith(QStringLiteral("KW.JAR — 4096 / ")))
            return;
        checked = true;
        EXPECT_TRUE(host_.GetBusy());
        // The upload window refuses to close while the link is busy.
        EXPECT_FALSE(frame_.subWindowList().back()->close());
        const qsizetype shown = qsizetype(boxes_.Shown().size());
        // Neither F2 nor a second write may start anything or show a box, and a poll tick must not
        // abort the running upload.
        dispatch.Write();  // F2
        form->WriteToDevice();
        EXPECT_EQ(qsizetype(boxes_.Shown().size()), shown);
        autoPoll_.Tick();
        EXPECT_FALSE(host_.GetAbort());
    };
    boxes_.Answer(TMessageAnswer::No);
    form->WriteToDevice();
    ui_.onStatus = nullptr;
    autoPoll_.Stop();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(StoredWhole("KW.JAR.upd", "KW.jar"));
    EXPECT_EQ(boxes_.Lines().size(), 1) << boxes_.Lines().join('\n').toStdString();
    // The only trend read is the one made when it opened, so auto-poll read nothing during the
    // upload.
    EXPECT_EQ(Requests("00000000171329").size(), 1u) << "the trend was not read during the upload";
    EXPECT_TRUE(frame_.subWindowList().back()->close()) << "closes once the upload is over";
}

// The package of run.sh's sample set-up as desk-fixtures writes it, against
// the controller of the sample scenario run.sh starts: chosen without a
// word, both files stored whole, and the one question the update's start.
class SamplePackageEndToEnd : public UserwareEndToEnd {
protected:
    // Does not call UserwareEndToEnd::SetUp, so no Python package is built. The desk-fixtures tool
    // writes the package into package_ instead, and its exit code must be 0.
    void SetUp() override {
        const TToolRun fixtures =
            RunTool(QStringLiteral(DESK_FIXTURES_PATH), {"--out", tables_.path(), "--userware", package_.path()});
        ASSERT_EQ(fixtures.exitCode, 0) << fixtures.err.toStdString();
        ASSERT_TRUE(store_.isValid());
    }

    // Runs the sample scenario script and keeps only the "controller" object of its JSON output,
    // written compactly so it can go into StartSimulator's scenario.
    static QString SampleController() {
        const TToolRun run = RunTool(QStringLiteral("bash"), {QStringLiteral(SAMPLE_SCENARIO_SCRIPT)});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonObject controller =
            QJsonDocument::fromJson(run.out.toUtf8()).object().value(QStringLiteral("controller")).toObject();
        EXPECT_FALSE(controller.isEmpty());
        return QString::fromUtf8(QJsonDocument(controller).toJson(QJsonDocument::Compact));
    }

    QTemporaryDir tables_;
};

TEST_F(SamplePackageEndToEnd, TheSampleControllerTakesItAndOnlyItsStartIsAsked) {
    StartSimulator(SampleController(), {"--tcp", "0", "--file-store", store_.path()});
    TUserwareUpdateForm* form = OpenUpdateWindow();
    // Choosing the package shows no box at all. After the upload, the one box is the question
    // about the update's start, and Yes sends one start request.
    EXPECT_TRUE(boxes_.Lines().isEmpty()) << boxes_.Lines().join('\n').toStdString();
    boxes_.Answer(TMessageAnswer::Yes);
    form->WriteToDevice();
    ASSERT_EQ(boxes_.Lines().size(), 1) << boxes_.Lines().join('\n').toStdString();
    EXPECT_TRUE(boxes_.Lines()[0].startsWith(QStringLiteral("ask: Файлы обновления переданы устройству.")));
    EXPECT_TRUE(StoredWhole("KW.JAD.upd", "KW.jad"));
    EXPECT_TRUE(StoredWhole("KW.JAR.upd", "KW.jar"));
    EXPECT_EQ(RequestsSeen("0307", 1), 1);
}

}  // namespace
