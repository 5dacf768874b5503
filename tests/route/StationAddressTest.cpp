// The TCP/IP line of the link host over station tables: every request
// reaches the network address of the station it carries. The loaded
// station's address is the one the port settings hold; every other
// station's is read from "NetParams.db" at each request. A connection open
// to another address is made again, kept while requests stay at its
// address, and a station without an address reaches nothing at all.
#include "route/Chanels.h"

#include "HostTestSupport.h"
#include "StationFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kNowhere = -1;

class StationAddress : public ::testing::Test, public THostFixture {
protected:
    void SetUp() override {
        TStationFixture f;
        f.Types = {{10, QStringLiteral("ТС65"), QStringLiteral("desktc65"), QString()}};
        for (int32_t id : {1, 2, 3}) {
            f.Stations.push_back({id, 1, 100 + id, QStringLiteral("Станция %1").arg(id), 10, 0, 0, false});
            f.Routes.push_back({id, id, 1, QStringLiteral("Прямой"), QStringLiteral("1"), {}, {}, {}, true});
        }
        // station 3 has no network address
        f.NetParams = {{1, QStringLiteral("127.0.0.1"), peers_[0].Port()},
                       {2, QStringLiteral("127.0.0.1"), peers_[1].Port()}};
        WriteStationFixture(dir_.path(), f);
        host.State().PathCollection.ConfigDB = dir_.path();
        host.SetRouteSetup(&chanels_);
        host.PortSettings().PortType = TPortType::Tcp;
        // Each exchange sends one frame that names the station.
        host.SetExchangeStep(
            [this](const TStancDescription& station, const TSimpleOrbelineQuery&, TDataReceiv& answer) {
                TLinkPacket packet = PacketOf(Bytes({0x02, uint8_t(station.Id), 0x03}));
                sent_ = host.TransmitPacket(packet);
                answer.Data.assign(2, 0);
                answer.Result = 1;
            });
    }
    void TearDown() override { host.ClosePort(); }

    // Station 1 loaded: its address in the port settings.
    void LoadFirstStation(quint16 port) { host.PortSettings().Net = {QStringLiteral("127.0.0.1"), port, 1}; }

    bool Request(int32_t stationId) {
        TStancDescription station;
        station.Id = stationId;
        TDataReceiv answer;
        host.OpenChannel(station, TSimpleOrbelineQuery{{}, true, false, {0x01}}, answer);
        return sent_;
    }

    // The frame of the request arrived at the peer: on a new connection
    // when one is due, else on the one it had.
    ::testing::AssertionResult Arrived(int peer, int32_t stationId, bool newConnection) {
        std::vector<QTcpSocket*>& connections = connections_[peer];
        if (newConnection) {
            QTcpSocket* socket = peers_[peer].Accept();
            if (!socket)
                return ::testing::AssertionFailure() << "no new connection at peer " << peer;
            connections.push_back(socket);
        } else if (connections.empty() || peers_[peer].server.hasPendingConnections()) {
            return ::testing::AssertionFailure() << "peer " << peer << " did not keep its one connection";
        }
        const QByteArray frame = TTcpPeer::ReadAtLeast(connections.back(), 3);
        if (frame != Bytes({0x02, uint8_t(stationId), 0x03}))
            return ::testing::AssertionFailure() << "peer " << peer << " got " << frame.toHex().toStdString();
        return ::testing::AssertionSuccess();
    }

    // No connection is left open to the peer.
    bool Closed(int peer) {
        return WaitUntil([&] {
            for (QTcpSocket* socket : connections_[peer])
                if (socket->state() != QAbstractSocket::UnconnectedState)
                    return false;
            return true;
        });
    }

    QTemporaryDir dir_;
    TChanelsObject chanels_{host};
    TTcpPeer peers_[2];
    std::vector<QTcpSocket*> connections_[2];
    bool sent_ = false;
};

TEST_F(StationAddress, EachRequestReachesTheAddressOfItsStation) {
    LoadFirstStation(peers_[0].Port());
    const struct {
        int32_t station;
        int peer;  // kNowhere: no connection at all
        bool newConnection;
    } steps[] = {
        {1, 0, true}, {2, 1, true}, {2, 1, false}, {1, 0, true}, {1, 0, false}, {3, kNowhere, false}, {2, 1, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "station " << step.station);
        if (step.peer == kNowhere) {
            EXPECT_FALSE(Request(step.station));
            EXPECT_FALSE(host.PortOpen());
            EXPECT_TRUE(Closed(0) && Closed(1)) << "another station's connection was left for it";
            continue;
        }
        EXPECT_TRUE(Request(step.station));
        EXPECT_TRUE(Arrived(step.peer, step.station, step.newConnection));
        EXPECT_EQ(ui.portText, QStringLiteral("TCP/IP 127.0.0.1 (%1)").arg(peers_[step.peer].Port()));
    }
}

// The operator may have typed another address for the loaded station in the
// port settings; the others keep theirs.
TEST_F(StationAddress, TheLoadedStationGoesWhereThePortSettingsSay) {
    LoadFirstStation(peers_[1].Port());
    EXPECT_TRUE(Request(1));
    EXPECT_TRUE(Arrived(1, 1, true));
    EXPECT_TRUE(Request(2));
    EXPECT_TRUE(Arrived(1, 2, false)) << "station 2 is at the same address";
}

TEST_F(StationAddress, AnUnreadableAddressTableReachesNothing) {
    LoadFirstStation(peers_[0].Port());
    EXPECT_TRUE(Request(1));
    EXPECT_TRUE(Arrived(0, 1, true));
    ASSERT_TRUE(QFile::remove(dir_.filePath(QStringLiteral("NetParams.db"))));
    EXPECT_FALSE(Request(2));
    EXPECT_TRUE(Closed(0));
    EXPECT_TRUE(Request(1)) << "the loaded station's address needs no table";
    EXPECT_TRUE(Arrived(0, 1, true));
}

}  // namespace
