// What a family host brings along in the C++ host tests: a logger that
// keeps its lines, one that throws, and tasks made from a short description.
#pragma once

#include "OrbToolsHost.h"

#include <stdexcept>
#include <string>
#include <vector>

class TRecordingLogger : public TLogger {
public:
    TRecordingLogger() { TimeFormat = "'T'"; }
    void Write(const std::string& line) override { Lines.push_back(line); }
    std::vector<std::string> Lines;
};

// The host's own exception type, as a failing log file might raise it.
class EHostLogFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TThrowingLogger : public TLogger {
public:
    void Write(const std::string&) override { throw EHostLogFull("журнал переполнен"); }
};

struct TTaskKeys {
    int32_t First = 0;
    int32_t Second = 0;
    int32_t Third = 0;
    int32_t Fourth = 0;
    double FirstMoment = 0;
    double SecondMoment = 0;
    uint8_t Kind = 0;
};

inline void Describe(TUserTask& task, const TTaskKeys& keys) {
    task.Data.FirstKey = keys.First;
    task.Data.SecondKey = keys.Second;
    task.Data.ThirdKey = keys.Third;
    task.Data.FourthKey = keys.Fourth;
    task.Data.FirstMoment = keys.FirstMoment;
    task.Data.SecondMoment = keys.SecondMoment;
    task.Data.Kind = keys.Kind;
}

// A value of the item at the time stamp, ready or not, with a mark in the
// host's bytes so that copies can be told apart.
inline int32_t AddMarkedValue(TTaskItem& item, double timeStamp, bool ready, uint8_t mark) {
    const int32_t index = item.AddValue(timeStamp);
    TTaskValueRec& value = item.Values(index);
    value.Ready = ready ? 1 : 0;
    value.HostData[0] = mark;
    value.HostTail[16] = mark;
    return index;
}

inline constexpr double kSecond = 1.0 / 86400.0;
