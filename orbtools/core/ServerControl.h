// The family's two outside servers, found, started and restarted.
//
// The COM server runs while a process holds a write lock (fcntl) on the
// file named by its class id in the user's run-time folder; the lock's
// holder is the server's process. Its command line is the default value of
// HKEY_CLASSES_ROOT "CLSID\{...}\LocalServer32". The database server runs
// while 127.0.0.1 accepts TCP at its port. Programs start from argument
// lists (never a shell or a desktop's default action), detached.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace orb {

inline constexpr char kComServerClassId[] = "{5A3C7E10-2B4D-4F61-9C8E-7D1A2B3C4D5E}";
// How long a restart waits for the old server to end.
inline constexpr std::chrono::milliseconds kComServerStopLimit{30000};
inline constexpr uint16_t kDefaultDatabasePort = 3050;
// The pause after starting the database server, so it can open its port.
inline constexpr std::chrono::milliseconds kDatabaseStartPause{1000};

std::optional<std::string> ComServerCommandLine();

// A program to start: its path, its arguments and the folder to start it in.
struct TProgramCall {
    QString program;
    QStringList arguments;
    QString folder;
};
// The COM server's command line read as the system reads it (blanks
// separate, double quotes group, an unbalanced quote runs to the end), run
// in the program's own folder; nothing when it names no program (or one
// with a NUL, which no file name has).
std::optional<TProgramCall> ComServerCall(const QString& commandLine);
// The process holding the server's lock; 0 when none does.
int32_t ComServerProcess();
// SIGTERM to a running server, a wait of at most limit for its lock to go
// (serving the caller's Qt events when its application lives on this
// thread), then the program started in its own folder. False when the old
// server outlived the limit or the application began closing (nothing is
// started), or the program is missing or did not start.
bool RestartComServer(std::chrono::milliseconds limit);

bool DatabaseServerRunning();
bool StartDatabaseServer();

// The program and its arguments started in folder (empty: ours), detached.
bool StartProgram(const QStringList& commandLine, const QString& folder);

}  // namespace orb
