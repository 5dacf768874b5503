// Route set-up inside the program's link host, from sample station tables to
// the controller simulator running as its own process over TCP on 127.0.0.1.
#include "HostTestSupport.h"
#include "SimProcess.h"

#include "StationFixtures.h"
#include "protocol/SimpleProtocol.h"
#include "route/Chanels.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// SetUp starts the simulator on a free TCP port, writes sample tables that point at that port,
// sets the host's packet size and protocol settings, and opens the port as TCP to the address
// found for network 1.
class RouteEndToEnd : public ::testing::Test, public THostFixture {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(sim.Start(TSimProcess::Program(), {"--tcp", "0"},
                              R"({"station": {"address": "1AAA", "netId": 1},
                                  "answers": [{"match": "", "answer": "0102"}]})",
                              error))
            << error.toStdString();
        TSampleOptions options;
        options.SimulatorPort = sim.Port();
        WriteStationFixture(tables.path(), SampleStationFixture(options));

        host.CreateProtocolObject().SetMaxPacketData(26);
        host.State().ProtocolSettings = {1500, 3000, 2, 4};
        host.State().PathCollection.ConfigDB = tables.path();
        host.SetRouteSetup(&chanels);
        // What loading the station does: its network address for TCP/IP.
        auto address = FindNetParams(tables.path(), 1);
        ASSERT_TRUE(address);
        host.PortSettings().PortType = TPortType::Tcp;
        host.PortSettings().Net = {address->IPAddress, static_cast<quint16>(address->IPPort)};
    }
    // Closes the port after every test so the next SetUp starts without a link.
    void TearDown() override { host.ClosePort(); }

    // Copies id, network id and name from the station table row; an id with no row leaves the
    // station at its defaults.
    int Request(int32_t stationId) {
        TStancDescription station;
        for (const auto& row : ReadStations(tables.path()))
            if (row.Id == stationId) {
                station.Id = row.Id;
                station.NetId = row.NetId;
                station.Name = row.Name;
            }
        TSimpleOrbelineQuery query;
        query.Data = {0x01, 0x02, 0x03};
        TDataReceiv answer;
        return host.OpenChannel(station, query, answer);
    }

    TSimProcess sim;
    QTemporaryDir tables;
    TChanelsObject chanels{host};
};

// Station 1's route word from Path.db, 1AAA, reaches the simulator in the first frame it logs.
TEST_F(RouteEndToEnd, TheRouteWordFromPathDbReachesTheController) {
    ASSERT_EQ(Request(1), ocAnswered);
    auto frames = sim.Log("frame");
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].value("route").toString(), QStringLiteral("1AAA"));
    EXPECT_TRUE(ui.errors.empty());
}

// Station 3 needs dialling; set-up refuses it with one error, and the simulator logs no frame.
TEST_F(RouteEndToEnd, ADialUpRouteIsRefusedBeforeAnythingIsSent) {
    EXPECT_NE(Request(3), ocAnswered);
    EXPECT_EQ(ui.errors, std::vector<QString>{QStringLiteral("Не удалось создать канал до контроллера!")});
    EXPECT_TRUE(sim.Log("frame").empty());
}

}  // namespace
