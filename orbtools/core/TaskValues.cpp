/*
 * Flags task values as being modified, copies ready or all values from one task to another, and
 * makes an identity key out of a task description. Every walk goes by index through the host's
 * accessors, and a target item is located by key and a target value by its time stamp. In
 * CopyReadyValues all copying comes before any removal, so a value is never removed before it has
 * been written to the destination.
 */
#include "core/TaskValues.h"

#include <memory>

namespace orb {

// Only the identifying fields are taken. The defaulted equality compares the two moments as
// doubles, exactly, so moments that differ by any amount make different identities.
TTaskIdentity::TTaskIdentity(const TRUserTaskData& data)
    : FourthKey(data.FourthKey),
      FirstKey(data.FirstKey),
      SecondKey(data.SecondKey),
      FirstMoment(data.FirstMoment),
      SecondMoment(data.SecondMoment),
      ThirdKey(data.ThirdKey),
      Kind(data.Kind) {}

void SetItemInModify(TTaskItem& item) {
    for (int32_t i = 0; i < item.Count(); ++i)
        item.SetInModify(i, true);
}

void SetTaskInModify(TCSUserTask& task, int32_t key) {
    // A key that names an item flags only that item. A key that names no item flags every item in
    // the task. When the index is found but the item is null, nothing is flagged.
    const int32_t index = task.LockedIndexOfItem(key);
    if (index >= 0) {
        if (TTaskItem* item = task.LockedGetItem(index))
            SetItemInModify(*item);
        return;
    }
    for (int32_t i = 0; i < task.LockedCount(); ++i)
        if (TTaskItem* item = task.LockedGetItem(i))
            SetItemInModify(*item);
}

// Indexes, not references, walk both tasks, and the counts are taken once:
// source and destination may be the same task, whose values move and grow
// as values are added.
void CopyReadyValues(TUserTask& source, TUserTask& destination, bool remove) {
    const int32_t items = source.Count();
    for (int32_t i = 0; i < items; ++i) {
        const int32_t key = source.Items(i).Key();
        const int32_t count = source.Items(i).Count();
        int32_t target = -1;
        for (int32_t v = 0; v < count; ++v) {
            // The value is copied out before the destination is touched, because when both tasks
            // are the same, adding to the destination can move the source's values.
            const TTaskValueRec value = source.Items(i).Values(v);
            if (!value.Ready)
                continue;
            // The destination item is looked up only on the first ready value, so an item with no
            // ready values adds nothing to the destination.
            if (target < 0)
                target = destination.FindOrAddItem(key);
            TTaskItem& item = destination.Items(target);
            int32_t at = item.IndexOfDate(value.TimeStamp);
            if (at < 0)
                at = item.AddValue(value.TimeStamp);
            item.Values(at) = value;
        }
    }
    if (!remove)
        return;
    // Removal walks backwards so deleting an entry does not shift entries still to be visited. Any
    // item left with no values is deleted, including one that had none at the start.
    for (int32_t i = source.Count() - 1; i >= 0; --i) {
        TTaskItem& item = source.Items(i);
        for (int32_t v = item.Count() - 1; v >= 0; --v)
            if (item.Values(v).Ready)
                item.Delete(v);
        if (item.Count() == 0)
            source.DeleteItem(i);
    }
}

void CopyAllValues(TUserTask& source, TUserTask& destination) {
    const int32_t items = source.Count();
    for (int32_t i = 0; i < items; ++i) {
        const int32_t key = source.Items(i).Key();
        TTaskItem& target = destination.Items(destination.FindOrAddItem(key));
        const int32_t count = source.Items(i).Count();
        for (int32_t v = 0; v < count; ++v) {
            const TTaskValueRec value = source.Items(i).Values(v);
            // Unlike CopyReadyValues, no existing value with the same time stamp is looked up:
            // every source value goes through AddValue.
            target.Values(target.AddValue(value.TimeStamp)) = value;
        }
    }
}

// Only Data is copied, with the same logger. The caller owns the returned object.
TUserTask* CopyTaskOnly(const TUserTask& task) {
    auto copy = std::make_unique<TUserTask>(task.Logger());
    copy->Data = task.Data;
    return copy.release();
}

}  // namespace orb
