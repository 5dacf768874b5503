/* A plug-in written in C on the contract's header (which must compile as
 * strict C11 without a warning), with no actions. Built four ways for the
 * folder cases: whole; without its entry point (PLUGIN_WITHOUT_ENTRY);
 * needing a function no library has (PLUGIN_WITH_UNRESOLVED), which cannot
 * be loaded at all; and as another account's plug-in (PLUGIN_WITH_MARKER),
 * which appends a line to the file DESK_TEST_PLUGIN_MARKER names as soon as
 * it is loaded, before the host could call anything. */
#include "plugins/ProjectLib.h"

#include <string.h>

#ifdef PLUGIN_WITH_MARKER
#include <stdio.h>
#include <stdlib.h>

/* A test takes a missing marker for "never loaded": a marker that cannot be
 * written stops the loading process instead. */
__attribute__((constructor)) static void LeaveMarker(void) {
    const char* path = getenv("DESK_TEST_PLUGIN_MARKER");
    if (!path)
        return;
    FILE* marker = fopen(path, "a");
    const int written = marker && fputs("loaded\n", marker) >= 0 && fflush(marker) == 0;
    if ((marker && fclose(marker) != 0) || !written) {
        fputs("test plug-in: cannot write its marker\n", stderr);
        abort();
    }
}
#endif

static const TProjectGuid kUnknownGuid = PROJECT_GUID_IUNKNOWN;
static const TProjectGuid kLibGuid = PROJECT_GUID_IPROJECTLIB;
static uint32_t references;

static uint32_t AddRef(IProjectLib* self) {
    (void)self;
    return ++references;
}

static uint32_t Release(IProjectLib* self) {
    (void)self;
    return --references;
}

static int32_t QueryInterface(IProjectLib* self, const TProjectGuid* iid, void** object) {
    if (!object)
        return PROJECT_E_POINTER;
    if (!iid || (memcmp(iid, &kUnknownGuid, sizeof *iid) != 0 && memcmp(iid, &kLibGuid, sizeof *iid) != 0)) {
        *object = NULL;
        return PROJECT_E_NOINTERFACE;
    }
    AddRef(self);
    *object = self;
    return PROJECT_S_OK;
}

static int32_t Notify(IProjectLib* self, int32_t code, int32_t param) {
    (void)self;
    (void)code;
    (void)param;
    return 0;
}

static int32_t IsBusy(IProjectLib* self) {
    (void)self;
    return 0;
}

static int32_t GetActions(IProjectLib* self, IProjectActionList* list) {
    (void)self;
    (void)list;
    return 0;
}

static int32_t Execute(IProjectLib* self, int32_t actionId) {
    (void)self;
    (void)actionId;
    return 0;
}

static const IProjectLibVtbl kTable = {QueryInterface, AddRef, Release, Notify, IsBusy, GetActions, Execute};
static IProjectLib kLib = {&kTable};

#ifdef PLUGIN_WITH_UNRESOLVED
void FunctionNoLibraryHas(void);
#endif

#ifndef PLUGIN_WITHOUT_ENTRY
int32_t ProjectLibInit(IProjectHost* host, void* app, IProjectLib** lib) {
    const void* kind = NULL;
    (void)app;
#ifdef PLUGIN_WITH_UNRESOLVED
    FunctionNoLibraryHas();
#endif
    if (host->Vtbl->GetHostValue(host, PROJECT_HOST_KIND, &kind) != 0 || *(const int32_t*)kind != 2)
        return 1;
    references = 1;
    *lib = &kLib;
    return 0;
}
#else
PROJECT_LIB_EXPORT int32_t NotTheEntryPoint(void) { return kLib.Vtbl->IsBusy(&kLib); }
#endif
