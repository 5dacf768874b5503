// A stand-in for the family's outside servers, steered by its environment
// because the program that starts it chooses the arguments:
//   ORB_STANDIN_RECORD  a file to which it appends one JSON line when it
//                       starts ({"event":"start","pid":..,"cwd":..,"args":[..]})
//                       and one when SIGTERM arrives ({"event":"term",..})
//   ORB_STANDIN_LOCK    holds a write lock (fcntl) on this file: a COM server
//   ORB_STANDIN_PORT    listens on 127.0.0.1 at this port: a database server
//   ORB_STANDIN_IGNORE_TERM=1  records SIGTERM and goes on
//   ORB_STANDIN_LIFETIME       seconds until it ends by itself (default 60),
//                              so no stand-in outlives its test for long
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t termSeen = 0;

void OnTerm(int) { termSeen = 1; }

std::string Json(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(*c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(*c));
            out += escaped;
        } else {
            out += *c;
        }
    }
    return out + "\"";
}

// Appends one line to the record; false, said on standard error, when it
// did not go in. The stand-in then ends with status 1: the tests judge a run
// by the record, and a missing line would read as a start or a SIGTERM that
// never happened.
bool Record(const std::string& line) {
    const char* path = std::getenv("ORB_STANDIN_RECORD");
    if (!path)
        return true;
    FILE* file = std::fopen(path, "a");
    const bool written = file && std::fprintf(file, "%s\n", line.c_str()) >= 0 && std::fflush(file) == 0;
    if (!written)
        std::fprintf(stderr, "orb-server-standin: cannot write %s: %s\n", path, std::strerror(errno));
    if (file)
        std::fclose(file);  // flushed already: nothing is left to write
    return written;
}

bool HoldLock(const char* path) {
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
}

bool Listen(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 4) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // SIGTERM stays blocked except inside sigsuspend, so one that arrives
    // early is not lost between a check and the wait.
    sigset_t term, waiting;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &waiting);
    sigdelset(&waiting, SIGTERM);
    struct sigaction action {};
    action.sa_handler = OnTerm;
    sigaction(SIGTERM, &action, nullptr);

    char cwd[4096] = "";
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    std::string args;
    for (int i = 1; i < argc; ++i)
        args += (i > 1 ? "," : "") + Json(argv[i]);
    const char* lockPath = std::getenv("ORB_STANDIN_LOCK");
    const char* port = std::getenv("ORB_STANDIN_PORT");
    const bool ready = (!lockPath || HoldLock(lockPath)) && (!port || Listen(std::atoi(port)));
    if (!Record("{\"event\":\"start\",\"pid\":" + std::to_string(getpid()) + ",\"cwd\":" + Json(cwd) + ",\"program\":" +
                Json(argv[0]) + ",\"args\":[" + args + "],\"ready\":" + (ready ? "true" : "false") + "}") ||
        !ready)
        return 1;

    const bool ignoreTerm = std::getenv("ORB_STANDIN_IGNORE_TERM") != nullptr;
    const char* lifetime = std::getenv("ORB_STANDIN_LIFETIME");
    alarm(lifetime ? static_cast<unsigned>(std::atoi(lifetime)) : 60U);
    for (;;) {
        sigsuspend(&waiting);
        if (termSeen) {
            termSeen = 0;
            if (!Record("{\"event\":\"term\",\"pid\":" + std::to_string(getpid()) + "}"))
                return 1;
            if (!ignoreTerm)
                return 0;
        }
    }
}
