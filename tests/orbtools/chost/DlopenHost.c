/* Loads liborbtools with dlopen and unloads it, three times: every load
 * starts with fresh state (the library's constructor), every unload really
 * takes the library out of the process (its destructor runs and frees what
 * it kept, which the sanitizer build checks). */
#define _POSIX_C_SOURCE 200809L

#include "OrbCheck.h"

#include <dlfcn.h>
#include <stdio.h>

typedef int32_t (*TStringToIntegerAddress)(const char* s);
typedef bool (*TIntegerAddressToString)(int32_t id, char* text, int32_t size, int32_t* needed);
typedef int32_t (*TGetAllTotalValuesCount)(void);
typedef bool (*TPackPacket)(TPacketRec* packet);
typedef uint16_t (*TCalc16Crc)(const TPacketRec* packet, uint8_t start, uint8_t count);

static void* Symbol(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    CHECK(symbol != NULL, "no export %s", name);
    return symbol;
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : ORBTOOLS_LIBRARY;
    /* QtCore leaks 8 bytes of its own each time it is unloaded. The host
     * keeps it, as a host using Qt would, so the leak check sees the helper
     * library alone. */
    CHECK(dlopen(QT_CORE_LIBRARY, RTLD_NOW | RTLD_NODELETE) != NULL, "QtCore: %s", dlerror());
    int32_t firstId = 0;
    int32_t keptId = 0;
    for (int round = 1; round <= 3; ++round) {
        CHECK(dlopen(path, RTLD_NOW | RTLD_NOLOAD) == NULL, "round %d: loaded before dlopen", round);
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        CHECK(library != NULL, "round %d: %s", round, dlerror());
        if (!library)
            break;
        /* Object and function pointers differ in ISO C; POSIX makes dlsym's work. */
        TStringToIntegerAddress toAddress;
        TIntegerAddressToString toString;
        TGetAllTotalValuesCount total;
        TPackPacket pack;
        TCalc16Crc crc;
        *(void**)&toAddress = Symbol(library, "StringToIntegerAddress");
        *(void**)&toString = Symbol(library, "IntegerAddressToString");
        *(void**)&total = Symbol(library, "GetAllTotalValuesCount");
        *(void**)&pack = Symbol(library, "PackPacket");
        *(void**)&crc = Symbol(library, "Calc16Crc");
        if (gFailures > 0)
            break;

        char text[16];
        CHECK(round == 1 || !toString(keptId, text, sizeof text, NULL), "round %d: an id of the last load is known",
              round);
        const int32_t id = toAddress("fresh");
        CHECK(round == 1 || id == firstId, "round %d: the ids start afresh (%d, then %d)", round, (int)firstId,
              (int)id);
        firstId = id;
        /* Left in the library on purpose: its unload must free it. */
        keptId = toAddress("kept until unload");
        CHECK(toString(id, text, sizeof text, NULL), "round %d: the text comes back", round);
        CHECK(total() == 0, "round %d: values counted before any were reported", round);

        TPacketRec packet = {3, {0x00, 0x80, 0xFF}};
        CHECK(pack(&packet) && packet.Len == 4 && packet.Data[3] == 0xB0, "round %d: packing", round);
        CHECK(crc(&packet, 0, 4) != 0, "round %d: check", round);

        CHECK(dlclose(library) == 0, "round %d: dlclose: %s", round, dlerror());
        CHECK(dlopen(path, RTLD_NOW | RTLD_NOLOAD) == NULL, "round %d: the library stayed in the process", round);
    }
    printf("%s\n", gFailures == 0 ? "three loads, three unloads: ok" : "FAILED");
    return gFailures == 0 ? 0 : 1;
}
