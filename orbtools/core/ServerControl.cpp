/*
 * Finds, stops and restarts the COM server, and checks and starts the database server, both from
 * registry values. The COM server's process is the one holding a lock on a file named by its class
 * id in the runtime folder. A restart sends that process SIGTERM and polls the lock until it is
 * gone or the limit passes. It then starts the registry's LocalServer32 command line detached. The
 * database server counts as running when its registry port on the loopback accepts a connection.
 */
#include "core/ServerControl.h"

#include "RegistryStore.h"
#include "core/FileRoutines.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <thread>

namespace orb {

namespace {

QString DatabaseKey() { return QStringLiteral("Software\\Borland\\InterBase\\CurrentVersion"); }

std::optional<std::string> ComServerLockPath() {
    const auto folder = RuntimeFolder();
    return folder ? std::optional<std::string>(*folder + '/' + kComServerClassId) : std::nullopt;
}

uint16_t DatabasePort() {
    const auto port =
        TRegistryStore().ReadInteger(TRegistryRoot::LocalMachine, DatabaseKey(), QStringLiteral("ServerPort"));
    // A missing value, or one outside 1..65535, gives kDefaultDatabasePort.
    return port && *port > 0 && *port <= 65535 ? static_cast<uint16_t>(*port) : kDefaultDatabasePort;
}

// One step of a wait: the caller's events when its application lives on
// this thread (its windows stay alive), else a short sleep.
void WaitStep() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// False when the server is still there after the limit, or the caller's
// application began to close while waiting.
bool StopComServer(std::chrono::milliseconds limit) {
    const int32_t process = ComServerProcess();
    if (process == 0)
        return true;
    // The signal is sent once; the loop below only polls the lock until it is released.
    kill(process, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (ComServerProcess() != 0) {
        if (QCoreApplication::closingDown() || std::chrono::steady_clock::now() >= end)
            return false;
        WaitStep();
    }
    return true;
}

}  // namespace

std::optional<std::string> ComServerCommandLine() {
    const QString key = QStringLiteral("CLSID\\%1\\LocalServer32").arg(QLatin1String(kComServerClassId));
    const TRegistryStore store;
    if (!store.KeyExists(TRegistryRoot::ClassesRoot, key))
        return std::nullopt;
    // An existing key whose value cannot be read gives an empty text.
    return store.ReadString(TRegistryRoot::ClassesRoot, key, {}).value_or(QString()).toStdString();
}

int32_t ComServerProcess() {
    const auto path = ComServerLockPath();
    if (!path)
        return 0;
    // Read-only access is enough to ask about locks. O_NOFOLLOW refuses a symbolic link, and
    // O_NONBLOCK keeps open from waiting.
    const int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return 0;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // F_GETLK with zero start and length asks about a write lock over the whole file. If another
    // process's lock conflicts, it returns that lock's type and pid. A lock held by this process
    // itself conflicts with nothing, so it reads as 0.
    const bool asked = fcntl(fd, F_GETLK, &probe) == 0;
    close(fd);
    return asked && probe.l_type != F_UNLCK ? static_cast<int32_t>(probe.l_pid) : 0;
}

bool RestartComServer(std::chrono::milliseconds limit) {
    if (!StopComServer(limit))
        return false;
    const auto commandLine = ComServerCommandLine();
    if (!commandLine)
        return false;
    const auto call = ComServerCall(QString::fromStdString(*commandLine));
    return call && StartProgram(QStringList(call->program) + call->arguments, call->folder);
}

std::optional<TProgramCall> ComServerCall(const QString& commandLine) {
    // splitCommand honours quotes, so "\"/opt/srv/srv\" -a" gives the program /opt/srv/srv, the
    // argument -a and the folder /opt/srv. A bare name's folder comes from the current directory.
    const QStringList words = QProcess::splitCommand(commandLine);
    // No file name holds a NUL.
    if (words.isEmpty() || words.first().trimmed().isEmpty() || words.first().contains(QChar(0)))
        return std::nullopt;
    return TProgramCall{words.first(), words.mid(1), QFileInfo(words.first()).absolutePath()};
}

bool DatabaseServerRunning() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(DatabasePort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The loopback answers a connect at once: accepted or refused.
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

bool StartDatabaseServer() {
    const auto folder =
        TRegistryStore().ReadString(TRegistryRoot::LocalMachine, DatabaseKey(), QStringLiteral("ServerDirectory"));
    bool started = false;
    if (folder && !folder->isEmpty()) {
        const QString program = folder->endsWith(u'/') ? *folder : *folder + u'/';
        started = StartProgram({program + QStringLiteral("ibserver"), QStringLiteral("-a")}, {});
    }
    // The pause follows in every case, whether the server started or not.
    std::this_thread::sleep_for(kDatabaseStartPause);
    return started;
}

bool StartProgram(const QStringList& commandLine, const QString& folder) {
    if (commandLine.isEmpty() || commandLine.first().isEmpty())
        return false;
    QProcess process;
    process.setProgram(commandLine.first());
    process.setArguments(commandLine.mid(1));
    process.setWorkingDirectory(folder);
    // The child runs on after process is destroyed, and the result only says whether it started.
    // An empty folder leaves it in the current directory.
    return process.startDetached();
}

}  // namespace orb
