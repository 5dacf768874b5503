// Exports of task values (the host's task objects, OrbToolsHost.h).
#include "OrbToolsHost.h"
#include "core/TaskValues.h"
#include "exports/CConventions.h"

using namespace orb;

extern "C" {

// A NULL item is refused with false. Otherwise every value of the item is marked as in modify and
// the export reports success.
ORB_API bool SetAllTaskItemValuesInModify(TTaskItem* item) noexcept {
    return Guarded(false, [&] {
        if (!item)
            return false;
        SetItemInModify(*item);
        return true;
    });
}

ORB_API bool SetAllTaskValuesInModify(TCSUserTask* task, int32_t key) noexcept {
    return Guarded(false, [&] {
        if (!task)
            return false;
        // key is passed through to the core routine unchanged.
        SetTaskInModify(*task, key);
        return true;
    });
}

ORB_API bool CopyReadyValues(TUserTask* source, TUserTask* destination, bool remove) noexcept {
    return Guarded(false, [&] {
        if (!source || !destination)
            return false;
        // The orb:: qualification picks the core routine rather than this export of the same name.
        // remove is handed to it as given.
        orb::CopyReadyValues(*source, *destination, remove);
        return true;
    });
}

ORB_API bool CopyAllValues(TUserTask* source, TUserTask* destination) noexcept {
    return Guarded(false, [&] {
        if (!source || !destination)
            return false;
        orb::CopyAllValues(*source, *destination);
        return true;
    });
}

ORB_API bool DataOfTasksAreEqual(const TUserTask* a, const TUserTask* b) noexcept {
    // Only the TTaskIdentity values built from each task's Data are compared. A NULL on either
    // side, or on both, makes the tasks unequal.
    return a && b && TTaskIdentity(a->Data) == TTaskIdentity(b->Data);
}

ORB_API TUserTask* CopyTaskOnly(const TUserTask* task) noexcept {
    // The copy made by the core routine is returned to the caller. NULL comes back for a NULL
    // task, and Guarded's fallback is NULL as well.
    return Guarded<TUserTask*>(nullptr, [&] { return task ? orb::CopyTaskOnly(*task) : nullptr; });
}

ORB_API bool SetTaskvaluesCount(TUserTask* task, int32_t count) noexcept {
    if (!task)
        return false;
    // count is stored as given, negative values included.
    task->ValuesCount = count;
    return true;
}

}  // extern "C"
