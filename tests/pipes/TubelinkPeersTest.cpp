// Who may talk to whom: the Python peer runs as another user (nobody), which
// each end refuses unless TUBELINK_PEERS names that user.
#include "PipeTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// This is the user id the Python peer is started under.
constexpr int kNobody = 65534;

class TubelinkPeers : public ::testing::Test {
protected:
    // Starting a process as another user needs root, so without an effective uid of 0 every test
    // here is skipped rather than failed.
    void SetUp() override {
        EnsureApplication();
        if (geteuid() != 0)
            GTEST_SKIP() << "running a peer as another user needs root";
    }
};

}  // namespace

// The server, plain and then Ex, shuts out another user's client before the greeting, so the peer
// prints REFUSED. Both passes share one recorder, which must stay empty. DeliverPostedEvents runs
// posted notices first, so a queued came would still be caught.
TEST_F(TubelinkPeers, AnotherUsersClientIsClosedBeforeTheHelloAndUnseen) {
    const std::string name = UniqueName("stranger-client");
    TCallRecorder calls;
    for (const bool ex : {false, true}) {
        SCOPED_TRACE(ex ? "Ex" : "plain");
        const TPipeChannelParams params = ServerParams(name.c_str(), &calls);
        const int32_t server = ex ? CreatePipeChannelEx(params) : CreatePipeChannel(params);
        ASSERT_GT(server, 0);
        TPeerProcess peer;
        peer.Start(PipePeerPath(), {"--client", QString::fromStdString(name)}, {}, kNobody);
        EXPECT_EQ(peer.WaitForLine({"READY", "REFUSED"}), "REFUSED") << peer.ErrorOutput().toStdString();
        DeliverPostedEvents();
        EXPECT_TRUE(calls.Calls().empty());
        ClosePipeChannel(server);
    }
}

// Our side refuses a server run by another user. A plain connect gives -1. A background Ex connect
// reports the failure as a connect notice with value 0 and then closes itself, so closing it again
// gives false.
TEST_F(TubelinkPeers, AnotherUsersServerIsNotConnectedTo) {
    const std::string name = UniqueName("stranger-server");
    TPeerProcess peer;
    peer.Start(PipePeerPath(), {"--server", QString::fromStdString(name), "--count"}, {}, kNobody);
    ASSERT_EQ(peer.WaitForLine({"READY"}), "READY") << peer.ErrorOutput().toStdString();
    EXPECT_EQ(ConnectToPipeChannel(ClientParams(name.c_str(), nullptr), nullptr), -1);
    TCallRecorder calls;
    const int32_t client = ConnectToPipeChannelEx(ClientParams(name.c_str(), &calls, true), nullptr);
    ASSERT_GT(client, 0);
    ASSERT_TRUE(calls.WaitFor("connect", 1));
    EXPECT_EQ(calls.Calls().front().Value, 0);
    EXPECT_FALSE(ClosePipeChannel(client));
}

// TUBELINK_PEERS, a comma-separated list of user names, adds trusted users on the tubelink side.
// Only the tubelink-peer processes get the extended environment; the Python peer runs as the other
// user with {}. The trusting server reads the stranger's message, printing a READ line, and the
// trusting client connects to the stranger's server.
TEST_F(TubelinkPeers, TubelinkPeersNamesFurtherTrustedUsers) {
    QProcessEnvironment trusting = QProcessEnvironment::systemEnvironment();
    trusting.insert("TUBELINK_PEERS", "daemon, nobody");

    const std::string served = UniqueName("trusting-server");
    TPeerProcess server;
    server.Start(TubelinkPeerPath(), {"--server", QString::fromStdString(served), "--count"}, trusting);
    ASSERT_TRUE(server.WaitForLine({"READY"}).startsWith("READY")) << server.ErrorOutput().toStdString();
    TPeerProcess stranger;
    stranger.Start(PipePeerPath(), {"--client", QString::fromStdString(served), "--send", "0102"}, {}, kNobody);
    EXPECT_EQ(stranger.WaitForLine({"READY", "REFUSED"}), "READY");
    EXPECT_FALSE(server.WaitForLine({"READ"}).isEmpty()) << "the message arrived";

    const std::string offered = UniqueName("stranger-offers");
    TPeerProcess strangerServer;
    strangerServer.Start(PipePeerPath(), {"--server", QString::fromStdString(offered)}, {}, kNobody);
    ASSERT_EQ(strangerServer.WaitForLine({"READY"}), "READY");
    TPeerProcess client;
    client.Start(TubelinkPeerPath(), {"--client", QString::fromStdString(offered)}, trusting);
    EXPECT_TRUE(client.WaitForLine({"READY"}).startsWith("READY")) << client.ErrorOutput().toStdString();
}
