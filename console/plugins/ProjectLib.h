/* The contract between the operator program and its plug-ins: shared
 * objects in the folder "TC65" next to the program, each exporting
 * ProjectLibInit. It is plain C so that a plug-in can be written in C or C++
 * and built with any compiler of the platform; nothing crosses it but these
 * structs, integers, UTF-8 texts and byte buffers.
 *
 * Both interfaces are structs whose first member points to a table of
 * functions; every function takes the interface itself first. The first
 * three entries count references (a plug-in hands the host one reference to
 * its IProjectLib and gets exactly one Release for it, at close).
 *
 * Memory never changes sides: the host copies what a plug-in gives it
 * during the call, and a plug-in frees what it allocated itself. The host
 * calls every plug-in function on the program's main thread. A plug-in may
 * call the host's functions from any thread: GetHostValue answers at once
 * (its values never change), EnableHost from another thread takes effect
 * a moment later on the main thread. */
#ifndef DESK_PROJECT_LIB_H
#define DESK_PROJECT_LIB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An interface identifier, laid out as the 16 bytes of a GUID. */
typedef struct TProjectGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} TProjectGuid;

/* clang-format off */
#define PROJECT_GUID_IUNKNOWN \
    {0x00000000u, 0x0000u, 0x0000u, {0xC0u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x46u}}
#define PROJECT_GUID_IPROJECTHOST \
    {0xFAF40267u, 0xCC87u, 0x49EEu, {0x98u, 0x44u, 0x03u, 0x78u, 0x90u, 0xB4u, 0x22u, 0xFAu}}
#define PROJECT_GUID_IPROJECTLIB \
    {0xE43B6E11u, 0xE649u, 0x47ECu, {0xA6u, 0x73u, 0x13u, 0x1Bu, 0xD5u, 0x8Bu, 0x67u, 0x1Du}}
/* clang-format on */

/* Results of QueryInterface. */
#define PROJECT_S_OK 0
#define PROJECT_E_NOINTERFACE ((int32_t)(-2147467262)) /* 0x80004002 */
#define PROJECT_E_POINTER ((int32_t)(-2147467261))     /* 0x80004003 */

/* GetHostValue indexes. */
#define PROJECT_HOST_SETTINGS_PATH 0 /* const char*: full path of "Configurators.ini", UTF-8 */
#define PROJECT_HOST_KIND 2          /* const int32_t*: the host kind, 2 */

/* EnableHost indexes. */
#define PROJECT_HOST_DISABLE 0 /* the main window ignores mouse and keyboard */
#define PROJECT_HOST_ENABLE 1

/* Notify codes (the parameter is 0). */
#define PROJECT_NOTIFY_REFRESH 11       /* "Обновить" chosen while no child window is open */
#define PROJECT_NOTIFY_AUTOPOLL_TICK 13 /* an auto-poll tick has read every child window */

/* The smallest icons the host takes, in pixels per side. */
#define PROJECT_LARGE_ICON_SIDE 32
#define PROJECT_SMALL_ICON_SIDE 16

typedef struct IProjectHost IProjectHost;
typedef struct IProjectLib IProjectLib;
typedef struct IProjectActionList IProjectActionList;

typedef struct IProjectHostVtbl {
    int32_t (*QueryInterface)(IProjectHost* self, const TProjectGuid* iid, void** object);
    uint32_t (*AddRef)(IProjectHost* self);
    uint32_t (*Release)(IProjectHost* self);
    /* Index 0 and 2 (above): *value := the value's address, result 0; the
     * address stays valid while the main window exists. Any other index, or
     * a null value: result -1, *value untouched. */
    int32_t (*GetHostValue)(IProjectHost* self, int32_t index, const void** value);
    /* Index 0 disables the main window, 1 enables it again, others do
     * nothing; the result is -1 in every case. */
    int32_t (*EnableHost)(IProjectHost* self, int32_t index);
} IProjectHostVtbl;

struct IProjectHost {
    const IProjectHostVtbl* Vtbl;
};

/* One action of a plug-in: one button of the menu "Инструменты". The host
 * copies it during Add; the pointers need to live only for that call. */
typedef struct TVisualDescription {
    int32_t Id;          /* handed back to Execute */
    const char* Caption; /* UTF-8, zero-terminated, at most 1024 bytes; null: no text */
    /* Both icons PNG-encoded, square or not, from the sides above up to 256
     * pixels; both must be given. */
    const uint8_t* LargeIcon;
    size_t LargeIconSize;
    const uint8_t* SmallIcon;
    size_t SmallIconSize;
} TVisualDescription;

typedef struct IProjectActionListVtbl {
    /* Copies one action: 0 taken, -1 refused. One refused action (or more
     * than 256) leaves the plug-in without buttons. */
    int32_t (*Add)(IProjectActionList* self, const TVisualDescription* action);
} IProjectActionListVtbl;

/* The host's list of actions, valid during GetActions only. */
struct IProjectActionList {
    const IProjectActionListVtbl* Vtbl;
};

typedef struct IProjectLibVtbl {
    int32_t (*QueryInterface)(IProjectLib* self, const TProjectGuid* iid, void** object);
    uint32_t (*AddRef)(IProjectLib* self);
    uint32_t (*Release)(IProjectLib* self);
    /* Codes above; the result is ignored. */
    int32_t (*Notify)(IProjectLib* self, int32_t code, int32_t param);
    /* Asked before the program closes: non-zero holds it open (asked again
     * every 100 ms). */
    int32_t (*IsBusy)(IProjectLib* self);
    /* Called once after ProjectLibInit: Add every action to the list.
     * Non-zero: an error, which ends the loading of plug-ins. */
    int32_t (*GetActions)(IProjectLib* self, IProjectActionList* list);
    /* The operator clicked the button of the action; the result is ignored. */
    int32_t (*Execute)(IProjectLib* self, int32_t actionId);
} IProjectLibVtbl;

struct IProjectLib {
    const IProjectLibVtbl* Vtbl;
};

/* The one export of a plug-in. host: the program's host interface; app: the
 * program's application object (a QApplication*); lib: null on entry; the
 * plug-in stores its interface there (with one reference for the host) or
 * leaves it null. Non-zero: an error, which ends the loading of plug-ins. */
#define PROJECT_LIB_INIT_NAME "ProjectLibInit"
typedef int32_t (*TProjectLibInit)(IProjectHost* host, void* app, IProjectLib** lib);

#if defined(__GNUC__)
#define PROJECT_LIB_EXPORT __attribute__((visibility("default")))
#else
#define PROJECT_LIB_EXPORT
#endif

PROJECT_LIB_EXPORT int32_t ProjectLibInit(IProjectHost* host, void* app, IProjectLib** lib);

#ifdef __cplusplus
}
#endif

#endif /* DESK_PROJECT_LIB_H */
