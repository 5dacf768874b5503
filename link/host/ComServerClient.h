/* The entry points of the family's COM-server client library, as this
 * program calls them. The library is not ours: it is loaded at run time from
 * the absolute path the settings name, and each entry point is looked up by
 * name when it is called, so a library lacking one still serves the others.
 *
 * Plain C (C11 and C++): texts are UTF-8 with a closing NUL, counts are
 * little-endian 32-bit words, and a callback is a function pointer with the
 * object it is meant for, handed back as its first argument.
 *
 * Send block: a 32-bit byte count, that many data bytes, then the packet's
 * request number, packet number and last flag (not counted).
 * Receive block: a 32-bit byte count and that many data bytes. */
#ifndef DESK_COMSERVER_CLIENT_H
#define DESK_COMSERVER_CLIENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A received block; value carries nothing the program uses. The library may
 * call it on any thread; the block is only valid during the call. */
typedef void (*TComServerPacketProc)(void* object, int32_t value, const uint8_t* block);
/* A message of the server; the program ignores them. */
typedef void (*TComServerMessageProc)(void* object, int32_t code, const char* text);

typedef int32_t (*TOpenComPorts)(const char* machineName);
typedef int32_t (*TSetClientName)(const char* clientName);
typedef int32_t (*TSetPacketHandle)(TComServerPacketProc code, void* object);
typedef int32_t (*TSetMessageHandle)(TComServerMessageProc code, void* object);
/* Non-zero: the server is ready for this client. */
typedef int32_t (*TClient0IsReadyForUser)(void);
/* Below 0 a failure; -103 asks for a new connection. maxRecord is 255. */
typedef int32_t (*TSendPacket)(const uint8_t* portNumber, const uint8_t* block, int32_t maxRecord);
typedef int32_t (*TAddAbonent)(uint8_t portNumber, uint16_t route);
typedef int32_t (*TDeleteAbonent)(uint8_t portNumber, uint16_t route);
typedef int32_t (*TDeleteAllAbonents)(void);
typedef int32_t (*TCloseComPorts)(void);

#ifdef __cplusplus
}
#endif

#endif
