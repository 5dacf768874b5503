// Exports of the values counters; every one goes through the library's one
// locked owner of the tree.
#include "OrbToolsHost.h"
#include "core/LibraryState.h"
#include "exports/CConventions.h"

using namespace orb;

namespace {

// This returns a reference into State(), so every export here works on the one shared counter
// tree, never on a copy.
TCSUserValuesCount& Counts() { return State().ValuesCount; }

}  // namespace

extern "C" {

ORB_API bool AddTaskValuesCount(int32_t script, int32_t jwl, const TUserTask* task) noexcept {
    return Guarded(false, [&] {
        if (!task)
            return false;
        // NULL is refused. The task is added under its script and JWL group, and Guarded's
        // fallback is false.
        Counts().AddTask(script, jwl, *task);
        return true;
    });
}

ORB_API bool DeleteTaskValuesCount(int32_t script, int32_t jwl, const TUserTask* task) noexcept {
    if (!task)
        return false;
    // NULL is refused; the task is taken out from under the same script and JWL group.
    Counts().DeleteTask(script, jwl, *task);
    return true;
}

// A JWL group is addressed by its script and its number together.
ORB_API void DeleteJWLValuesCount(int32_t script, int32_t jwl) noexcept { Counts().DeleteJWL(script, jwl); }

ORB_API void DeleteScriptValuesCount(int32_t script) noexcept { Counts().DeleteScript(script); }

ORB_API void DeleteAllValuesCount(void) noexcept { Counts().DeleteAll(); }

// These sums cover the whole tree; after DeleteAllValuesCount they read 0.
ORB_API int32_t GetAllReadyValuesCount(void) noexcept { return Counts().All().Ready; }

ORB_API int32_t GetAllTotalValuesCount(void) noexcept { return Counts().All().Total; }

ORB_API int32_t GetScriptReadyValuesCount(int32_t script) noexcept { return Counts().Script(script).Ready; }

ORB_API int32_t GetScriptTotalValuesCount(int32_t script) noexcept { return Counts().Script(script).Total; }

// A node that is not present reads 0, per the header, the same as an empty one.
ORB_API int32_t GetJWLReadyValuesCount(int32_t script, int32_t jwl) noexcept { return Counts().JWL(script, jwl).Ready; }

ORB_API int32_t GetJWLTotalValuesCount(int32_t script, int32_t jwl) noexcept { return Counts().JWL(script, jwl).Total; }

ORB_API int32_t GetTaskReadyValuesCount(int32_t script, int32_t jwl, const TUserTask* task) noexcept {
    // A NULL task reads 0, the same as a task that is not counted.
    return task ? Counts().Task(script, jwl, *task).Ready : 0;
}

ORB_API int32_t GetTaskTotalValuesCount(int32_t script, int32_t jwl, const TUserTask* task) noexcept {
    // The total is read from the same node as the ready count above, so a NULL task gives 0 here
    // too.
    return task ? Counts().Task(script, jwl, *task).Total : 0;
}

}  // extern "C"
