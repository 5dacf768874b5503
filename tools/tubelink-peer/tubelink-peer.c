/* tubelink-peer: a test peer on Tubelink's plain exports, written in C
 * against tubelink.h alone. It serves pipe names (server) or connects to
 * one (client) with many channels at once, and echoes or counts what it
 * receives. Lines on standard output tell the test what happened; the end
 * of standard input closes every channel and ends the peer.
 *
 *   tubelink-peer --server NAME [--names K] [--instances N] [--bufsize B]
 *                 [--echo | --count] [--close-on-disconnect]
 *   tubelink-peer --client NAME [--names K] [--channels N] [--echo | --count]
 *
 * With --names K the names are NAME-0 .. NAME-(K-1), each with N instances
 * (server) or N channels (client). Output: "READY channels=<n> threads=<t>"
 * once every channel is open (t: threads of the process then), "CAME <h>",
 * "LEFT <h>", and in count mode "READ <h> <len>" per message; at the end
 * "TOTAL <h> <messages> <bytes>" per channel in count mode and "CLOSED".
 * A line that cannot be written ends the peer with status 3. */
#include "tubelink.h"

#include <dirent.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kMaxChannels = 4096 };

typedef struct TSlot {
    _Atomic int32_t Handle;
    atomic_llong Messages;
    atomic_llong Bytes;
} TSlot;

static TSlot slots[kMaxChannels];
static int echo = 1;
static pthread_mutex_t outputLock = PTHREAD_MUTEX_INITIALIZER;

/* The test judges the run by these lines, so one that does not go out ends
 * the peer at once, from whichever thread wrote it, rather than read as
 * something that never happened. */
static void Say(const char* format, long long a, long long b, long long c) {
    pthread_mutex_lock(&outputLock);
    if (printf(format, a, b, c) < 0 || fflush(stdout) != 0) {
        fputs("tubelink-peer: cannot write to standard output\n", stderr);
        _exit(3);
    }
    pthread_mutex_unlock(&outputLock);
}

static void OnCame(void* user) { Say("CAME %lld\n", atomic_load(&((TSlot*)user)->Handle), 0, 0); }

static void OnLeft(void* user) { Say("LEFT %lld\n", atomic_load(&((TSlot*)user)->Handle), 0, 0); }

static void OnRead(void* user, const void* buf, int32_t len) {
    TSlot* slot = (TSlot*)user;
    const int32_t handle = atomic_load(&slot->Handle);
    atomic_fetch_add(&slot->Messages, 1);
    atomic_fetch_add(&slot->Bytes, len);
    if (echo) {
        if (PipeWrite(handle, buf, len) != len)
            Say("ECHO-SHORT %lld %lld\n", handle, len, 0);
    } else {
        Say("READ %lld %lld\n", handle, len, 0);
    }
}

static int CountThreads(void) {
    DIR* tasks = opendir("/proc/self/task");
    int count = 0;
    if (!tasks)
        return -1;
    for (struct dirent* entry; (entry = readdir(tasks)) != NULL;)
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

static int Usage(void) {
    fputs(
        "usage: tubelink-peer (--server | --client) NAME [--names K] [--instances N | --channels N]\n"
        "                     [--bufsize B] [--echo | --count] [--close-on-disconnect]\n",
        stderr);
    return 2;
}

int main(int argc, char** argv) {
    const char* name = NULL;
    int server = -1, names = 1, perName = 1, closeOnDisconnect = 0;
    int32_t bufSize = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : NULL;
        if ((strcmp(arg, "--server") == 0 || strcmp(arg, "--client") == 0) && value) {
            server = strcmp(arg, "--server") == 0;
            name = value;
            ++i;
        } else if (strcmp(arg, "--names") == 0 && value) {
            names = atoi(value);
            ++i;
        } else if ((strcmp(arg, "--instances") == 0 || strcmp(arg, "--channels") == 0) && value) {
            perName = atoi(value);
            ++i;
        } else if (strcmp(arg, "--bufsize") == 0 && value) {
            bufSize = atoi(value);
            ++i;
        } else if (strcmp(arg, "--echo") == 0) {
            echo = 1;
        } else if (strcmp(arg, "--count") == 0) {
            echo = 0;
        } else if (strcmp(arg, "--close-on-disconnect") == 0) {
            closeOnDisconnect = 1;
        } else {
            return Usage();
        }
    }
    if (server < 0 || names < 1 || perName < 1 || (long)names * perName > kMaxChannels)
        return Usage();

    int opened = 0;
    for (int n = 0; n < names; ++n) {
        char pipeName[128];
        if (names > 1)
            snprintf(pipeName, sizeof pipeName, "%s-%d", name, n);
        else
            snprintf(pipeName, sizeof pipeName, "%s", name);
        for (int k = 0; k < perName; ++k) {
            TSlot* slot = &slots[opened];
            TPipeChannelParams params;
            memset(&params, 0, sizeof params);
            params.PipeName = pipeName;
            params.Read = OnRead;
            params.User = slot;
            int32_t handle;
            if (server) {
                params.BufSize = bufSize;
                params.ClientConnected = OnCame;
                params.ClientLeft = OnLeft;
                params.CloseOnDisconnect = closeOnDisconnect;
                handle = CreatePipeChannel(params);
            } else {
                params.Disconnected = OnLeft;
                handle = ConnectToPipeChannel(params, NULL);
            }
            if (handle < 0) {
                fprintf(stderr, "tubelink-peer: cannot open %s (%d open so far)\n", pipeName, opened);
                return 1;
            }
            atomic_store(&slot->Handle, handle);
            ++opened;
        }
    }
    Say("READY channels=%lld threads=%lld\n", opened, CountThreads(), 0);

    char line[256];
    while (fgets(line, sizeof line, stdin) != NULL && strncmp(line, "quit", 4) != 0) {
    }
    for (int i = 0; i < opened; ++i) {
        const int32_t handle = atomic_load(&slots[i].Handle);
        if (!echo)
            Say("TOTAL %lld %lld %lld\n", handle, atomic_load(&slots[i].Messages), atomic_load(&slots[i].Bytes));
        ClosePipeChannel(handle);
    }
    Say("CLOSED\n", 0, 0, 0);
    return 0;
}
