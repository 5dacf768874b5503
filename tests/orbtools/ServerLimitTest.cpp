// The restart's wait for the old COM server, with a limit short enough to
// hit: a server that ignores SIGTERM is left running and nothing new starts.
#include "ServerSupport.h"
#include "core/ServerControl.h"

namespace {

using ComServerLimit = ServerSupport;

TEST_F(ComServerLimit, AServerThatIgnoresTheRequestToEndStopsTheRestart) {
    const QString program = StandIn(Path("bin"), QStringLiteral("server"));
    WriteFile(Path("user.ini"), QStringLiteral("[Software\\Classes\\CLSID\\%1\\LocalServer32]\n@=%2\n")
                                    .arg(QLatin1String(kComServerClass), program)
                                    .toUtf8());
    qputenv("ORB_STANDIN_IGNORE_TERM", "1");
    qint64 stubborn = 0;
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral(ORB_SERVER_STANDIN), {}, {}, &stubborn));
    ASSERT_TRUE(AwaitTrue([&] { return orb::ComServerProcess() == stubborn; }));

    EXPECT_FALSE(orb::RestartComServer(std::chrono::milliseconds(300)));
    const auto records = AwaitRecords(2);
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[1][QStringLiteral("event")], QStringLiteral("term"));
    EXPECT_EQ(orb::ComServerProcess(), stubborn);
}

}  // namespace
