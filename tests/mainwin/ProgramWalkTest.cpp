// The whole program walked: the real desktc65, copied into a program folder
// of its own (the program finds its settings, tables, documents and
// plug-ins beside its executable), with station tables that reach tc65sim,
// a "Doc" folder and the test plug-in in walk mode in "TC65". The plug-in
// triggers every command it finds in the window's menus, tool bars and side
// bar, answers every dialog, and closes the window; one table says what
// each command must have done.
#include "MainWinTestSupport.h"

#include "SimProcess.h"
#include "TestFiles.h"
#include "TestPlugin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>

namespace {

const QByteArray kScenario =
    R"({"station": {"address": "1AAA", "netId": 1, "type": 10},
        "controller": {"password": 24681357, "params": {"35": "3.10.1"},
                       "stateText": "GSM: 4 из 5\r\nGPRS: подключен",
                       "restartSilenceMs": 0}})";

// Documentation with names that a shell or a URL would read otherwise.
const QString kSubFolderDocument = QStringLiteral("Doc/TC65/Схема & #2 100%.pdf");
const QString kDocument = QStringLiteral("Doc/-руководство оператора.txt");

// What one command did in the walk.
struct TCommandRecord {
    QJsonObject first;    // when its turn came
    QJsonObject trigger;  // when it ran (the same, unless it was disabled then)
};

struct TWalk {
    std::map<QString, TCommandRecord> commands;
    QStringList order;      // the commands in the order they ran
    QJsonObject start;      // what the start-up met
    QStringList documents;  // what the desktop's opener was handed
    QStringList requests;   // the requests tc65sim got, as hex, in order
    QString packetLog;      // what the packet log showed at the end
    QString folder;         // the program's folder (gone after the walk)
    qint64 ms = 0;
    int exitCode = -1;
    QString output;  // the program's standard error, for a failure's message
};

// Runs the program with the settings given and the test plug-in under the
// name given ("walk" runs every command, "walk-look" only looks at them).
TWalk Walk(const QByteArray& settings, const QString& plugin) {
    TWalk walk;
    TSimProcess sim;
    QString error;
    if (!sim.Start(TSimProcess::Program(), {"--tcp", "0"}, kScenario, error)) {
        ADD_FAILURE() << error.toStdString();
        return walk;
    }
    TProgramFolder folder;
    walk.folder = folder.Path();
    const QDir dir(folder.Path());
    const QString program = dir.filePath("desktc65");
    if (!QFile::copy(QStringLiteral(DESKTC65), program) ||
        !QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner)) {
        ADD_FAILURE() << "cannot copy the program to " << program.toStdString();
        return walk;
    }
    folder.WriteSampleTables(QStringLiteral("127.0.0.1"), sim.Port());
    folder.WriteIni("[Others]\nGlobalPortTyp=4\nDefaultPassword=24681357\n" + settings);
    for (const QString& document : {kSubFolderDocument, kDocument}) {
        dir.mkpath(QFileInfo(dir.filePath(document)).path());
        WriteFile(dir.filePath(document), "документ");
    }
    const QString copy = CopyTestPlugin(folder.Path(), plugin + ".so");
    const QString opened = dir.filePath("opened.txt");
    folder.WriteProgram("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened.toUtf8() + "'\n");

    QProcess desk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", dir.filePath("bin") + ":" + env.value("PATH"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DBUS_SESSION_BUS_ADDRESS");  // no keyring: the password is not remembered
    desk.setProcessEnvironment(env);
    desk.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    desk.start(program, {"1"});
    if (!desk.waitForFinished(240000))
        desk.kill();
    walk.ms = clock.elapsed();
    walk.exitCode = desk.exitStatus() == QProcess::NormalExit ? desk.exitCode() : -1;
    walk.output = QString::fromUtf8(desk.readAllStandardError().right(4000));

    for (const QByteArray& line : ReadFile(QFileInfo(copy).path() + "/" + plugin + ".walk.jsonl").split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        QString name = record.value("name").toString();
        if (name == "Document")  // the documentation items differ by their file names
            name += ":" + record.value("text").toString();
        if (name == "start") {
            walk.start = record;
            continue;
        }
        if (name == "packetLog") {
            walk.packetLog = record.value("text").toString();
            continue;
        }
        if (name.isEmpty())
            continue;
        TCommandRecord& command = walk.commands[name];
        if (command.first.isEmpty())
            command.first = record;
        if (command.trigger.isEmpty() || record.value("triggered").toBool())
            command.trigger = record;
        if (record.value("triggered").toBool())
            walk.order << name;
    }
    walk.documents = QString::fromUtf8(ReadFile(opened)).split('\n', Qt::SkipEmptyParts);
    for (const QJsonObject& request : sim.Log("request"))
        walk.requests << request.value("hex").toString();
    return walk;
}

QStringList Strings(const QJsonValue& value) {
    QStringList strings;
    for (const QJsonValue& v : value.toArray())
        strings << v.toString();
    return strings;
}

QString Dump(const TWalk& walk) {
    QString text = walk.output + "\nstart: " + QJsonDocument(walk.start).toJson(QJsonDocument::Compact) + "\n";
    for (const auto& [name, command] : walk.commands)
        text += QJsonDocument(command.trigger).toJson(QJsonDocument::Compact) + "\n";
    text += "requests: " + walk.requests.join(' ') + "\ndocuments: " + walk.documents.join(' ');
    return text;
}

// What a command met while it ran, in order: the child windows it opened
// (their captions), the dialogs (their classes) and the message boxes (their
// captions). A dialog made in code as a plain QDialog (the helper library's
// About box) is known by its object name. A command that only activated a
// window it had opened before meets that window.
QString Met(const QJsonObject& record) {
    QStringList met;
    for (const QJsonValue& title : record.value("opened").toArray())
        met << title.toString();
    for (const QJsonValue& dialog : record.value("dialogs").toArray()) {
        const QStringList parts = dialog.toString().split('\t');
        if (parts[0] == "QMessageBox")
            met << parts.value(2);
        else
            met << (parts[0] == "QDialog" ? parts.value(1) : parts[0]);
    }
    return met.join('|');
}

// One command: what it meets when it runs, the request tc65sim gets from it
// ("kind code" as hex, then the leading bytes of the payload after a colon;
// each command's request comes after the previous command's), the file the
// desktop's opener gets, the plug-in action it executes.
struct TRow {
    TRow(const char* name, const char* meets = "", const char* request = "", QString document = {}, int execute = 0)
        : name(name), meets(meets), request(request), document(std::move(document)), execute(execute) {}
    const char* name;
    const char* meets;
    const char* request;
    QString document;
    int execute;
};

const QString kPasswordBox = QStringLiteral("TPswRecordDlgTC65");
const QString kInterval = QStringLiteral("TTimeIntervalDialog");

// clang-format off
const std::vector<TRow> kRows = {
    // "Управление"
    {"N10", "Дата и время", "0000:004445"},
    {"dxBarButtonTimeSync", "Информация", "0306"},
    {"dxbItvGetTime", "Дата и время на ИТВ", "0000:68"},
    {"dxbItvSetTime", "Информация", "030A"},
    {"dxBarButtonParams", "Параметры и статистика", "0000:0175"},
    {"dxBarButtonChangePassword", "Смена пароля"},
    {"dxBarButtonDiscretsIn", "Состояние дискретных вводов", "0500"},
    {"dxBarButtonDiscretsOut", "Дискретные выводы"},
    {"dxBarButtonAtCommand", "AT-команды"},
    {"dxBarButtonReg0", "Включение, выключение, перезапуск|TTimeIntervalDialog", "0100"},
    {"dxBarButtonReg1", "Установка и коррекция времени|TTimeIntervalDialog", "0101"},
    {"dxBarButtonReg2", "Связь и обмен данными|TTimeIntervalDialog", "0102"},
    {"dxBarButtonReg3", "Конфигурирование|TTimeIntervalDialog", "0103"},
    {"dxBarButtonReg4", "Телесигнализация и телеуправление|TTimeIntervalDialog", "0104"},
    {"dxBarButtonReg5", "Служебные события|TTimeIntervalDialog", "0105"},
    {"dxRegistrAsuno6", "События АСУНО|TTimeIntervalDialog", "0106"},
    {"dxBarButtonRegAll", "Все регистраторы|TTimeIntervalDialog", "0105"},
    {"dxBarButtonRegClear", "Подтверждение|Информация", "011F"},
    {"dxBarButtonTrend29", "Текущее качество сигнала", "0000:29"},
    {"dxBarButtonTrend2b", "Объём свободной оперативной памяти, байт", "0000:2B"},
    {"dxBarButtonTrend2d", "Объём свободной дисковой памяти, байт", "0000:2D"},
    {"dxBarButtonUpgrade", "Удалённое обновление встроенного ПО (Userware)", "0000:21222324"},
    {"dxbChannelsState", "Состояние каналов", "0600"},
    {"dxbQuickStand", "Экспресс-параметрирование для стенда"},
    {"dxbPeriodicalRestart", "Периодический перезапуск"},
    {"dxbDebugInfo", "Информация о состоянии", "0601"},
    {"dxBarButtonReboot", "Подтверждение|Информация", "0302"},
    {"dxBarSubItemToggleSim", "Информация", "030C"},
    {"dxBarButtonOutLightening", "Управление освещением", "0000:7D"},
    {"dxBarButtonAsunoShedule", "Расписание АСУ НО"},
    {"dxBarButtonColdReset", "Подтверждение|Подтверждение|Информация", "0309"},
    // "Инструменты": the test plug-in's three actions
    {"PluginAction0", "", "", {}, 101},
    {"PluginAction1", "", "", {}, 102},
    {"PluginAction2", "", "", {}, 103},
    // "Настройки"
    {"N8", "TPswRecordDlgTC65"},
    {"ComMnu", "TPortSettingsForm"},
    {"N3"},  // "Положить трубку" over TCP: no line to hang up
    {"dxBarButton64"},
    {"NRefreshSave"},
    // "Вид"
    {"dxBarButton28"},
    {"dxBarButton81", "Передача и прием порта"},
    {"N29"},
    {"N30"},
    {"dxBarButton35"},
    {"dxBarButton36"},
    {"N34"},
    // "Помощь": the About box of the helper library; the documentation, each
    // file handed over as its file URL
    {"About", "AboutForm"},
    {"Document:Схема && #2 100%.pdf", "", "", kSubFolderDocument},
    {"Document:-руководство оператора.txt", "", "", kDocument},
    // "Панель запросов", on the active child ("Дата и время", which writes
    // and reads but neither exports nor prints)
    {"dxBarLargeButton5", "Информация", "0002:00"},
    {"dxBarLargeButton3", "", "0000:004445"},
    {"dxBarLargeButton2"},
    {"dxBarLargeButton4"},
    {"dxBarButton29", "Информация"},
    {"dxBarButton30", "Информация"},
    {"dxBarButton31", "Информация"},
    {"dxBarLargeButton6", "Информация"},
    {"dxBarLargeButton7", "Информация"},
    {"dxBarLargeButton1"},
    {"AutoPollPeriod0"}, {"AutoPollPeriod1"}, {"AutoPollPeriod2"}, {"AutoPollPeriod3"},
    {"AutoPollPeriod4"}, {"AutoPollPeriod5"}, {"AutoPollPeriod6"}, {"AutoPollPeriod7"},
    // "Панель объекта"
    {"dxBarButton63", "TStancSelectForm"},
    {"dxBarButton1", "TPathListDlg"},
    // "Команды устройства"
    {"dxBarButtonGC", "", "0300"},
    {"dxBarButtonPowerOff", "Информация", "0301"},
    {"dxBarButtonRestart", "", "0304"},
    {"dxBarButtonSetEthalon", "Подтверждение|Информация", "0308"},
    {"dxBarButtonStartApp"},  // only over the serial port: a log line says so
    // The side bar: what the menu command runs
    {"SideBarDateTime", "Дата и время", "0000:004445"},
    {"SideBarParams", "Параметры и статистика", "0000:0175"},
    {"SideBarRegAll", "Все регистраторы|TTimeIntervalDialog", "0105"},
    {"SideBarChannels", "Состояние каналов", "0600"},
    {"SideBarDiscretsIn", "Состояние дискретных вводов", "0500"},
    {"SideBarDiscretsOut", "Дискретные выводы"},
};
// clang-format on

// Commands that are not both enabled and visible when their turn comes,
// with a station loaded over TCP: "Стоп" until something runs (it runs after
// "Автоопрос"), "Готовность" only on the serial port, "Как XML" never.
const std::map<QString, std::pair<bool, bool>> kNotReady = {
    {"dxBarLargeButton2", {false, true}},
    {"dxbState", {false, false}},
    {"dxBarButton69", {false, false}},
};

TEST(ProgramWalk, EveryCommandDoesWhatItsRowSays) {
    const TWalk walk = Walk("AsunoMode=1\n", "walk");
    std::cout << "walk took " << walk.ms << " ms\n";
    ASSERT_EQ(walk.exitCode, 0) << Dump(walk).toStdString();
    // The start-up asked the password (the walk took the one offered).
    EXPECT_EQ(Met(walk.start), kPasswordBox);

    // One table for every command: none is missed, none is left over.
    QStringList walked;
    for (const auto& [name, command] : walk.commands)
        walked << name;
    QStringList listed;
    for (const TRow& row : kRows)
        listed << QString::fromUtf8(row.name);
    for (const auto& [name, state] : kNotReady)
        if (!listed.contains(name))
            listed << name;
    walked.sort();
    listed.sort();
    EXPECT_EQ(walked, listed);

    for (const auto& [name, command] : walk.commands) {
        SCOPED_TRACE(name.toStdString());
        const auto notReady = kNotReady.find(name);
        const std::pair<bool, bool> expected = notReady == kNotReady.end() ? std::pair{true, true} : notReady->second;
        EXPECT_EQ(command.first.value("enabled").toBool(), expected.first);
        EXPECT_EQ(command.first.value("visible").toBool(), expected.second);
    }
    // "Стоп" ran once auto-poll had started.
    EXPECT_TRUE(walk.commands.at("dxBarLargeButton2").trigger.value("triggered").toBool());

    qsizetype nextRequest = 0;
    QStringList documents;
    for (const QString& name : walk.order) {
        const auto row = std::ranges::find_if(kRows, [&](const TRow& r) { return name == r.name; });
        if (row == kRows.end())
            continue;
        SCOPED_TRACE(name.toStdString());
        const QJsonObject& record = walk.commands.at(name).trigger;
        EXPECT_EQ(Met(record), QString::fromUtf8(row->meets));
        const QStringList notes = Strings(record.value("notes"));
        EXPECT_EQ(notes, row->execute ? QStringList{QStringLiteral("execute %1").arg(row->execute)} : QStringList());
        if (!row->document.isEmpty())
            documents << QUrl::fromLocalFile(QDir(walk.folder).filePath(row->document)).toString(QUrl::FullyEncoded);
        if (*row->request) {
            // Kind and code, the password, then the payload's leading bytes.
            const QStringList request = QString::fromLatin1(row->request).split(':');
            const auto matches = [&](const QString& hex) {
                return hex.startsWith(request[0]) && hex.mid(12).startsWith(request.value(1));
            };
            const auto found = std::find_if(walk.requests.begin() + nextRequest, walk.requests.end(), matches);
            EXPECT_NE(found, walk.requests.end()) << "no request " << row->request;
            if (found != walk.requests.end())  // a missing one costs no later row its match
                nextRequest = found - walk.requests.begin() + 1;
        }
    }
    EXPECT_EQ(walk.documents, documents);

    // The packet log, opened half-way, shows the frames of the commands after
    // it: sent blocks starting a frame and received blocks ending one.
    const QStringList logLines = walk.packetLog.split('\n', Qt::SkipEmptyParts);
    EXPECT_LE(logLines.size(), 100);
    const auto shows = [&](const QString& direction, const QString& byte) {
        return std::ranges::any_of(logLines, [&](const QString& line) {
            const qsizetype tab = line.indexOf(direction);
            return tab >= 0 && (direction.contains("TX") ? line.mid(tab + direction.size()).startsWith(byte)
                                                         : line.trimmed().endsWith(byte));
        });
    };
    EXPECT_TRUE(shows(": TX\t", "02")) << walk.packetLog.toStdString();
    EXPECT_TRUE(shows(": RX\t", "03")) << walk.packetLog.toStdString();
}

TEST(ProgramWalk, SwitchesHideTheirItemsForTheWholeRun) {
    const TWalk walk = Walk("DisableExclusive=1\nAsunoMode=0\n", "walk-look");
    ASSERT_EQ(walk.exitCode, 0) << Dump(walk).toStdString();
    const std::pair<const char*, bool> items[] = {
        {"dxbQuickStand", false},
        {"dxbPeriodicalRestart", false},
        {"dxbDebugInfo", false},
        {"dxBarButtonOutLightening", false},
        {"dxBarButtonAsunoShedule", false},
        {"dxRegistrAsuno6", true},
        {"dxBarButtonParams", true},
    };
    for (const auto& [name, visible] : items) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(walk.commands.contains(name));
        EXPECT_EQ(walk.commands.at(name).first.value("visible").toBool(), visible);
        EXPECT_FALSE(walk.commands.at(name).first.value("triggered").toBool());
    }
}

}  // namespace
