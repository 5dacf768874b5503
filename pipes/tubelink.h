/* Tubelink: named message channels between programs on one machine.
 *
 * A server channel offers a pipe name; client channels of this or another
 * process connect to it. Each write arrives whole at the other end as one
 * message. Channels are served by the library's own worker threads and
 * are known to the caller by small integer handles (1, 2, ...; never reused;
 * -1 means failure).
 *
 * Callbacks of CreatePipeChannel and ConnectToPipeChannel run in a worker
 * thread. Callbacks of the ...Ex functions run in the thread that loaded the
 * library, and only while that thread runs a Qt event loop (or processes Qt
 * events): they are queued there as Qt events.
 *
 * Any callback may call PipeWrite and ClosePipeChannel. No callback of a
 * channel starts after ClosePipeChannel of it has returned; when called from
 * outside every callback, ClosePipeChannel also waits for a callback of that
 * channel that is running at the time.
 *
 * Only processes of the same user may talk to each other, unless the
 * environment variable TUBELINK_PEERS, read when the library loads, names
 * further user or group names (separated by commas or blanks).
 *
 * This header compiles as C11 and as C++. */
#ifndef TUBELINK_H
#define TUBELINK_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Callbacks without data: a client came or left (server), the server went
 * away (client). */
typedef void (*TPipeUserProc)(void* user);
/* Result of a client's connect: connected is -1 when the channel is
 * connected (bufSize is then its buffer size), 0 when connecting failed (the
 * channel is gone then). */
typedef void (*TPipeConnectProc)(void* user, int32_t bufSize, int32_t connected);
/* One received message; buf is valid only during the call. */
typedef void (*TPipeReadProc)(void* user, const void* buf, int32_t len);

/* The same callbacks as methods: the object comes first. */
typedef void (*TPipeUserMethodCode)(void* object, void* user);
typedef void (*TPipeConnectMethodCode)(void* object, void* user, int32_t bufSize, int32_t connected);
typedef void (*TPipeReadMethodCode)(void* object, void* user, const void* buf, int32_t len);

typedef struct TPipeUserMethod {
    TPipeUserMethodCode Code;
    void* Object;
} TPipeUserMethod;

typedef struct TPipeConnectMethod {
    TPipeConnectMethodCode Code;
    void* Object;
} TPipeConnectMethod;

typedef struct TPipeReadMethod {
    TPipeReadMethodCode Code;
    void* Object;
} TPipeReadMethod;

/* Describes a channel. Where a field serves servers and clients
 * differently, it is a union. Any callback may be left null; when a
 * procedure and a method are both set, the procedure is called first. */
typedef struct TPipeChannelParams {
    /* The pipe name, UTF-8; letters A to Z match a to z. At most 98 bytes. */
    const char* PipeName;
    union {
        /* Server: buffer size in bytes for both directions, the largest
         * message either end takes; 0 means 65535. At most 131072. */
        int32_t BufSize;
        /* Client: the server's machine: null, "" or "." (this machine). */
        const char* ServerName;
    };
    union {
        TPipeUserProc ClientConnected;  /* server */
        TPipeConnectProc ConnectResult; /* client: with it, the connect runs in the background */
    };
    union {
        TPipeUserProc ClientLeft;   /* server */
        TPipeUserProc Disconnected; /* client */
    };
    TPipeReadProc Read;
    void* Spare; /* not used */
    union {
        TPipeUserMethod ClientConnectedMethod;  /* server */
        TPipeConnectMethod ConnectResultMethod; /* client: with it, the connect runs in the background */
    };
    union {
        TPipeUserMethod ClientLeftMethod;   /* server */
        TPipeUserMethod DisconnectedMethod; /* client */
    };
    TPipeReadMethod ReadMethod;
    /* Handed back to every callback. */
    void* User;
    /* Server: non-zero closes the channel when its client leaves; zero
     * listens for the next client. */
    int32_t CloseOnDisconnect;
} TPipeChannelParams;

/* A new server channel (one instance of the pipe name; at most 255 per name),
 * or -1. A name that another process serves gives -1. */
int32_t CreatePipeChannel(TPipeChannelParams params);
int32_t CreatePipeChannelEx(TPipeChannelParams params);

/* A new client channel, or -1. With a connect-result callback the function
 * returns at once and the result arrives through it; the channel waits for a
 * free server instance until it is closed. Without one it connects now,
 * waiting at most 50 ms for a free instance, and fails with -1 otherwise.
 * When bufSize is given and the handle is valid, the channel's buffer size is
 * stored there (0 while a background connect is still running). */
int32_t ConnectToPipeChannel(TPipeChannelParams params, int32_t* bufSize);
int32_t ConnectToPipeChannelEx(TPipeChannelParams params, int32_t* bufSize);

/* Sends len bytes as messages of at most the channel's buffer size; returns
 * the number of bytes sent: 0 for an unknown or unconnected channel, fewer
 * than len when the peer left or stopped reading for a few seconds. */
int32_t PipeWrite(int32_t handle, const void* buf, int32_t len);

/* Closes the channel without waiting for its peer; false for an unknown
 * handle. */
bool ClosePipeChannel(int32_t handle);

/* Kept for programs that call it: always true, changes nothing. */
bool UseMessageQueueToNotify(int32_t unused1, int32_t unused2);

/* The channel's socket descriptor (a listening server: the listening
 * socket), or 0 for an unknown handle. For reading the socket's state only. */
intptr_t GetAPIHandleByUserHandle(int32_t handle);

#ifdef __cplusplus
}
#endif

#endif /* TUBELINK_H */
