// The server-control exports against the stand-in, each server its own
// process.
#include "OrbTools.h"
#include "ServerSupport.h"

#include <QJsonArray>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using ComServerExports = ServerSupport;
using DatabaseServerExports = ServerSupport;

QJsonArray Arguments(std::initializer_list<const char*> texts) {
    QJsonArray array;
    for (const char* text : texts)
        array.append(QString::fromUtf8(text));
    return array;
}

// A socket listening on 127.0.0.1 at a port the system picks.
struct TListener {
    // If socket fails, fd is -1, bind fails too and port stays 0, which tests check before use.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    uint16_t port = 0;
    TListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The zeroed address has port 0, so bind lets the system choose one; getsockname reads it
        // back in network order.
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 1) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~TListener() { close(fd); }
};

// Without a registered command line the running check yields 0, the file name call fails leaving
// the buffer's "kept" untouched, restart fails and nothing is started.
TEST_F(ComServerExports, NothingRunsAndNothingIsRegistered) {
    char text[32] = "kept";
    EXPECT_EQ(IsOrbelineComServerRunning(), 0);
    EXPECT_FALSE(GetOrbelineComServerFileName(text, sizeof text, nullptr));
    EXPECT_STREQ(text, "kept");
    EXPECT_FALSE(RestartOrbelineComServer());
    EXPECT_TRUE(Records().empty());
}

// user.ini plays the registry: the LocalServer32 default value (@=) holds the quoted program path,
// which has a blank and a semicolon, followed by arguments of which one is quoted.
TEST_F(ComServerExports, ARunningServerIsFoundByPidAndRestartedFromItsCommandLine) {
    const QString program = StandIn(Path("com server;1"), QStringLiteral("orb server"));
    const QString commandLine = u'"' + program + QStringLiteral("\" --embedding \"two words\"");
    WriteFile(Path("user.ini"), QStringLiteral("[Software\\Classes\\CLSID\\%1\\LocalServer32]\n@=%2\n")
                                    .arg(QLatin1String(kComServerClass), commandLine)
                                    .toUtf8());
    char text[512];
    ASSERT_TRUE(GetOrbelineComServerFileName(text, sizeof text, nullptr));
    // The file name call returns the whole command line, arguments included.
    EXPECT_EQ(QString::fromUtf8(text), commandLine);

    qint64 first = 0;
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral(ORB_SERVER_STANDIN), {}, {}, &first));
    ASSERT_TRUE(AwaitTrue([&] { return IsOrbelineComServerRunning() == first; }));

    ASSERT_TRUE(RestartOrbelineComServer());
    // Three records are awaited: the first server's start, its termination and the new start.
    const auto records = AwaitRecords(3);
    ASSERT_EQ(records.size(), 3U);
    EXPECT_EQ(records[1][QStringLiteral("event")], QStringLiteral("term"));
    EXPECT_EQ(records[1][QStringLiteral("pid")].toInt(), first);
    const QJsonObject started = records[2];
    // Quotes are honoured, so "two words" arrives as one argument; the new process runs in the
    // program's own folder.
    EXPECT_EQ(started[QStringLiteral("args")].toArray(), Arguments({"--embedding", "two words"}));
    EXPECT_EQ(started[QStringLiteral("cwd")].toString(), Path("com server;1"));
    EXPECT_EQ(started[QStringLiteral("program")].toString(), program);
    const int second = started[QStringLiteral("pid")].toInt();
    EXPECT_NE(second, first);
    EXPECT_TRUE(AwaitTrue([&] { return IsOrbelineComServerRunning() == second; }));
}

// An empty value, a lone quote and quoted blanks name no program, so restart fails and no record
// appears.
TEST_F(ComServerExports, CommandLinesThatNameNoProgramStartNothing) {
    for (const char* value : {"", "\"", "\"  \""}) {
        SCOPED_TRACE(value);
        WriteFile(Path("user.ini"), QStringLiteral("[Software\\Classes\\CLSID\\%1\\LocalServer32]\n@=%2\n")
                                        .arg(QLatin1String(kComServerClass), QString::fromUtf8(value))
                                        .toUtf8());
        EXPECT_FALSE(RestartOrbelineComServer());
    }
    EXPECT_TRUE(Records().empty());
}

// An opening quote with no closing one takes the rest of the line as the program, blank included,
// leaving no arguments.
TEST_F(ComServerExports, AnUnbalancedQuoteRunsToTheEndOfTheLine) {
    const QString program = StandIn(Path("quoted folder"), QStringLiteral("server"));
    WriteFile(Path("user.ini"), QStringLiteral("[Software\\Classes\\CLSID\\%1\\LocalServer32]\n@=\"%2\n")
                                    .arg(QLatin1String(kComServerClass), program)
                                    .toUtf8());
    ASSERT_TRUE(RestartOrbelineComServer());
    const auto records = AwaitRecords(1);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0][QStringLiteral("program")].toString(), program);
    EXPECT_TRUE(records[0][QStringLiteral("args")].toArray().isEmpty());
}

TEST_F(DatabaseServerExports, StartsFromAFolderWithABlankAndASemicolon) {
    const QString folder = Path("data base;server");
    StandIn(folder, QStringLiteral("ibserver"));
    TListener other;
    ASSERT_NE(other.port, 0);
    // The next port after the listener's, or 65534 when the listener has 65535, so it stays in
    // range and differs from the listener's.
    const uint16_t port = other.port == 65535 ? 65534 : other.port + 1;
    WriteFile(Path("machine.ini"), QStringLiteral("[Software\\Borland\\InterBase\\CurrentVersion]\n"
                                                  "ServerDirectory=%1/\nServerPort=%2\n")
                                       .arg(folder)
                                       .arg(port)
                                       .toUtf8());
    EXPECT_FALSE(IsIBServerRunning()) << "a listener on another port does not count";

    qputenv("ORB_STANDIN_PORT", QByteArray::number(port));
    ASSERT_TRUE(StartIbServer());
    const auto records = AwaitRecords(1);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0][QStringLiteral("args")].toArray(), Arguments({"-a"}));
    EXPECT_EQ(records[0][QStringLiteral("program")].toString(), folder + QStringLiteral("/ibserver"));
    EXPECT_TRUE(records[0][QStringLiteral("ready")].toBool());
    EXPECT_TRUE(AwaitTrue([] { return IsIBServerRunning(); }));
}

// With no machine.ini there is no server folder, so nothing starts.
TEST_F(DatabaseServerExports, NoFolderStartsNothing) {
    EXPECT_FALSE(StartIbServer());
    EXPECT_TRUE(Records().empty());
}

}  // namespace
