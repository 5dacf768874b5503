// What the library does with the host's tasks (OrbToolsHost.h): flags
// values as being modified, copies ready or all values between tasks, and
// tells whether two task descriptions name the same task.
#pragma once

#include "OrbToolsHost.h"

#include <cstdint>

namespace orb {

// The identifying fields of a task description, compared exactly in the
// family's order: fourth key, first key, second key, the two moments, third
// key, kind.
struct TTaskIdentity {
    int32_t FourthKey = 0;
    int32_t FirstKey = 0;
    int32_t SecondKey = 0;
    double FirstMoment = 0;
    double SecondMoment = 0;
    int32_t ThirdKey = 0;
    uint8_t Kind = 0;

    explicit TTaskIdentity(const TRUserTaskData& data);
    bool operator==(const TTaskIdentity&) const = default;
};

void SetItemInModify(TTaskItem& item);
// Through the task's locked accessors, one lock per call.
void SetTaskInModify(TCSUserTask& task, int32_t key);
void CopyReadyValues(TUserTask& source, TUserTask& destination, bool remove);
void CopyAllValues(TUserTask& source, TUserTask& destination);
TUserTask* CopyTaskOnly(const TUserTask& task);

}  // namespace orb
