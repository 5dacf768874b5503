// The main window on the virtual port, as pipe client (port type 1) and
// pipe server (port type 2), with the device pool of its command line:
// pipe_peer.py owns the line and relays the records to tc65sim over TCP,
// committing its faults on the way. Requests through the window's link
// reach the simulated controller and come back.
#include "MainWinTestSupport.h"

#include "PeerProcess.h"
#include "SimProcess.h"
#include "host/VirtualPort.h"
#include "messages/TC65.h"

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>
#include <set>

namespace {

// Station 1 of the sample tables (route 1AAA, NetId 1); answers cut into
// packets of 26 data bytes, so a parameter read takes several.
const QByteArray kScenario =
    R"({"station": {"address": "1AAA", "netId": 1, "type": 10},
        "link": {"packetData": 26},
        "controller": {"password": 24681357, "params": {"35": "3.10.1"}},
        "answers": [{"match": "0A0B", "answer": "0A0B"}],
        "faults": [{"fault": "delayAnswer", "delayMs": 3000, "match": "0A0B", "times": -1}]})";

constexpr int kPacketKind = 5;       // "vPortPacketTyp"
constexpr uint32_t kReserve = 4660;  // "vPortRezerv"

class VirtualPortEndToEnd : public ::testing::TestWithParam<TPortType> {
protected:
    void SetUp() override {
        App();
        QString error;
        ASSERT_TRUE(sim.Start(TSimProcess::Program(), {"--tcp", "0"}, kScenario, error)) << error.toStdString();
        folder.WriteSampleTables();
        // A port number of this process alone: other test runs use the pipe
        // namespace too. Short waits: the pipe server's one receipt wait is
        // NPovtorTicket x TimeOutTicket.
        folder.WriteIni(QStringLiteral("[VIRTUALPORT]\nvPortNum=%1\nvPortPacketTyp=%2\nvPortRezerv=%3\n"
                                       "[Others]\nGlobalPortTyp=%4\nTimeOutData=2\nTimeOutTicket=1\n"
                                       "NPovtorTicket=2\n")
                            .arg(portNumber)
                            .arg(kPacketKind)
                            .arg(kReserve)
                            .arg(static_cast<int>(GetParam()))
                            .toUtf8());
    }

    // The line owner at the other end of the pipe, with its faults.
    void StartLineOwner(const QByteArray& faults) {
        const QString side = GetParam() == TPortType::VirtualClient ? "--server" : "--client";
        owner.Start(QStringLiteral(PIPE_PEER_PATH), {"--line-owner", QString::number(sim.Port()), side, PipeName(),
                                                     "--faults", QString::fromUtf8(faults)});
        ASSERT_EQ(owner.WaitForLine({"READY"}), "READY") << owner.ErrorOutput().toStdString();
    }

    // The window started with station 1 and the device pool 3.
    void StartWindow() {
        rig = std::make_unique<TMainWindowRig>(folder, QStringList{"1", "-devpool3"});
        rig->passwordAnswer = 24681357;
        rig->window->show();
        rig->window->StartTimerTimer();
    }

    QString PipeName() const { return VirtualPortPipeName(portNumber, 3); }
    IControllerLink& Link() { return rig->window->Link(); }

    bool ReadVersion() {
        int32_t version = 0;
        return ReadUserwareVersion(version, Link(), *Link().GetSelectedState()) == 3100100 && version == 3100100;
    }
    bool ReadParameters() {
        const auto response = RequestParams({35, 41, 43, 69, 4, 114, 36}, Link(), *Link().GetSelectedState());
        return response && response->ReadByte() == 35;
    }

    std::vector<QJsonObject> FromProgram() { return owner.Events("record"); }
    QString LogPane() { return rig->window->findChild<QPlainTextEdit*>("LogListBox")->toPlainText(); }

    const int portNumber = getpid();
    TSimProcess sim;
    TProgramFolder folder;
    TPeerProcess owner;
    std::unique_ptr<TMainWindowRig> rig;
};

// Station 1 on a dial-up route through the line owner's modem: only the line
// event naming the current dial connects, the line dropped while a request
// runs ends it as a lost line and the next request dials again, and the
// hang-up ends on the owner's "hang-up done".
TEST_P(VirtualPortEndToEnd, ADialUpRouteFollowsTheLineOwnersEvents) {
    TStationFixture tables = SampleStationFixture({});
    for (TPathRow& route : tables.Routes)
        if (route.StancId == 1) {
            route.Num = 10;
            route.Telefon = QStringLiteral("84951112233");
        }
    folder.WriteTables(tables);
    StartLineOwner("[]");
    StartWindow();
    EXPECT_TRUE(ReadVersion());
    auto dials = [this] {
        std::vector<QJsonObject> found;
        for (const QJsonObject& record : FromProgram())
            if (record.value("kind").toInt() == lpkDial)
                found.push_back(record);
        return found;
    };
    ASSERT_EQ(dials().size(), 1u);
    EXPECT_EQ(dials()[0].value("reserve").toInteger(), 101);
    EXPECT_EQ(QByteArray::fromHex(dials()[0].value("hex").toString().toLatin1()),
              QByteArray("AT\r\n") + '\0' + "ATD84951112233\r\n");
    EXPECT_EQ(rig->window->Host().State().ModemSettings.ModemState, msConnected);
    EXPECT_TRUE(ReadVersion());  // the line is reused
    EXPECT_EQ(dials().size(), 1u);

    // The line drops while the controller is still answering (its answer
    // to 0A 0B is late).
    QTimer drop;
    drop.setSingleShot(true);
    QObject::connect(&drop, &QTimer::timeout, [this] { EXPECT_TRUE(owner.Command("linedrop")); });
    drop.start(300);
    TSimpleOrbelineQuery late;
    late.Data = {0x0A, 0x0B, 0, 0, 0, 0};
    TDataReceiv answer;
    EXPECT_EQ(Link().OpenChannel(Link().GetSelectedState()->Station, late, answer), ocLineLost);
    EXPECT_EQ(rig->window->Host().State().ModemSettings.ModemState, msIdle);
    EXPECT_TRUE(ReadVersion());
    EXPECT_EQ(dials().size(), 2u);

    rig->window->Host().HangUp();
    EXPECT_EQ(rig->window->Host().State().ModemSettings.ModemState, msIdle);
    EXPECT_FALSE(owner.Events("record").empty());
    EXPECT_EQ(owner.Events("event").back().value("kind").toInt(), 18);
}

TEST_P(VirtualPortEndToEnd, RequestsReachTheControllerThroughTheLineOwnersFaults) {
    StartLineOwner(R"([{"fault": "markTail", "times": -1}, {"fault": "twoInOne"},
                       {"fault": "garbleRoute", "times": 3}, {"fault": "count300", "skip": 2}])");
    StartWindow();
    EXPECT_FALSE(rig->window->Host().PortOpen()) << "the virtual port opens on the first request";

    EXPECT_TRUE(ReadVersion());
    EXPECT_EQ(rig->window->StatusPanelText(1), QStringLiteral("Виртуальный №%1").arg(portNumber));
    EXPECT_TRUE(ReadParameters());
    EXPECT_TRUE(rig->boxes.Shown().empty());
    EXPECT_TRUE(LogPane().contains(QStringLiteral("Виртуальный порт: отброшена"))) << "the record with Count 300";

    std::set<QString> faultsMet;
    for (const QJsonObject& fault : owner.Events("fault"))
        faultsMet.insert(fault.value("fault").toString());
    EXPECT_EQ(faultsMet, (std::set<QString>{"twoInOne", "garbleRoute", "count300"}));

    // The pipe's name carries the pool of the command line.
    ASSERT_FALSE(owner.Events("connect").empty());
    EXPECT_TRUE(owner.Events("connect").front().value("name").toString().endsWith(QStringLiteral("m3p")));

    // Every record of the program: header words 0, spare bytes 0, and the
    // tail of a record the line owner sent before it (none before the first).
    std::set<QString> tailsSent{QString(24, '0')};
    int requests = 0, receipts = 0;
    for (const QJsonObject& event : owner.Events()) {
        const QString ev = event.value("ev").toString();
        if (ev == "sent") {
            tailsSent.insert(event.value("tail").toString());
            continue;
        }
        if (ev != "record")
            continue;
        SCOPED_TRACE(QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(event.value("header1").toInt(), 0);
        EXPECT_EQ(event.value("header2").toInt(), 0);
        EXPECT_EQ(event.value("spare").toArray(), (QJsonArray{0, 0}));
        EXPECT_TRUE(tailsSent.count(event.value("tail").toString())) << "the tail of a record received";
        const int kind = event.value("kind").toInt();
        if (kind == kPacketKind) {
            ++requests;
            EXPECT_EQ(event.value("reserve").toInteger(), kReserve);
        } else if (kind == lpkReceipt) {
            ++receipts;
            EXPECT_EQ(event.value("reserve").toInteger(), kReserve);
            EXPECT_EQ(event.value("hex").toString(), "06");
        }
    }
    EXPECT_GE(requests, 2);
    EXPECT_GT(tailsSent.size(), 2u);

    // The client receipts every frame with the frame's route and numbers;
    // the server's far end delivers by itself and gets no receipts.
    std::set<std::tuple<int, int, int>> framesSent;
    for (const QJsonObject& sent : owner.Events("sent")) {
        if (sent.value("kind").toInt() == 3)
            framesSent.insert({sent.value("route").toInt(), sent.value("req").toInt(), sent.value("pkt").toInt()});
    }
    std::map<int, int> framesPerRequest;
    for (const auto& [route, req, pkt] : framesSent)
        ++framesPerRequest[req];
    EXPECT_TRUE(std::any_of(framesPerRequest.begin(), framesPerRequest.end(), [](const auto& request) {
        return request.second > 1;
    })) << "an answer of several packets";
    const auto simReceipts = sim.Log("receipt").size();
    if (GetParam() == TPortType::VirtualClient) {
        EXPECT_GT(receipts, 2);
        for (const QJsonObject& record : FromProgram()) {
            if (record.value("kind").toInt() == lpkReceipt) {
                EXPECT_TRUE(framesSent.count(
                    {record.value("route").toInt(), record.value("req").toInt(), record.value("pkt").toInt()}));
            }
        }
        EXPECT_GT(simReceipts, 0u);
    } else {
        EXPECT_EQ(receipts, 0);
        EXPECT_EQ(simReceipts, 0u);
    }
    rig->window->close();
}

TEST_P(VirtualPortEndToEnd, ADroppedPipeAndAPeerAwayForAWhileCostOnlyTime) {
    // The second request record is not relayed and the pipe closed under it.
    StartLineOwner(R"([{"fault": "drop", "skip": 1}])");
    StartWindow();
    EXPECT_TRUE(ReadVersion());
    EXPECT_TRUE(ReadVersion()) << "answered at the next attempt";
    EXPECT_FALSE(owner.Events("fault").empty());

    // Away for 1.5 s: the next send waits for the peer and goes out when it is back.
    ASSERT_TRUE(owner.Command("pause 1500"));
    ASSERT_TRUE(owner.WaitForEvents("pause", 1));
    EXPECT_TRUE(ReadParameters());
    EXPECT_FALSE(owner.Events("back").empty());
    EXPECT_TRUE(rig->boxes.Shown().empty());
    rig->window->close();
}

TEST_P(VirtualPortEndToEnd, ThePortClosesWithRecordsStillQueuedAndOpensAgain) {
    StartLineOwner("[]");
    StartWindow();
    EXPECT_TRUE(ReadVersion());
    // Records arrive while this thread serves no events; then the port goes.
    ASSERT_TRUE(owner.Command("burst 40"));
    for (QDeadlineTimer limit(20000); owner.Events("command").empty() && !limit.hasExpired();)
        QThread::msleep(5);
    ASSERT_FALSE(owner.Events("command").empty()) << "the burst went out";
    rig->window->Host().ClosePort();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ReadVersion()) << "the next request opens the port again";
    rig->window->close();
}

INSTANTIATE_TEST_SUITE_P(PortTypes, VirtualPortEndToEnd,
                         ::testing::Values(TPortType::VirtualClient, TPortType::VirtualServer), [](const auto& info) {
                             return info.param == TPortType::VirtualClient ? "PipeClient" : "PipeServer";
                         });

}  // namespace
