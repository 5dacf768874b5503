// The family host's side of liborbtools.so in C++: the task classes (item,
// task, locked task) and the logger base that hosts compile themselves from
// this header, and the exports that take them. The library works on the
// host's objects in place, so host and library must be built from the same
// header with the same compiler and standard library.
//
// Ownership: the host creates and deletes its tasks and loggers. The one
// object an export makes, CopyTaskOnly's task, belongs to the caller, who
// deletes it with delete before the library is unloaded.
#pragma once

#include "OrbTools.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TUserTask;
class QLineEdit;
class QAbstractItemModel;
class QWidget;

// Values of one item lying closer together than this are the same value.
inline constexpr double kSameValueDays = 0.5 / 86400.0;

// The host's logger. The library formats each line (AddToLogger,
// AddMsgToLogger) under the logger's lock and hands it to Write and then
// to OnMessage when it is set.
class TLogger {
public:
    virtual ~TLogger() = default;
    // Where lines go is the host's choice; an exception thrown here makes a
    // task's message fall back to the general logger.
    virtual void Write(const std::string& line) = 0;

    // The time stamp of each line in the family's date letters: d, dd, m,
    // mm (minutes after h), yy, yyyy, h, hh, n, nn, s, ss, z, zzz and quoted
    // text; then "%s" becomes a TAB and "%%" a "%".
    std::string TimeFormat = "dd.mm.yyyy hh:nn:ss.zzz";
    std::function<void(const std::string& line)> OnMessage;

    std::recursive_mutex& CriticalSection() { return lock_; }

private:
    std::recursive_mutex lock_;
};

// The description of a task. Two tasks whose identifying fields (the four
// keys, the two moments, the kind) are equal are the same task.
struct TRUserTaskData {
    int32_t FirstKey = 0;   // identifying; the index number of log prefixes
    int32_t SecondKey = 0;  // identifying; the major number of log prefixes
    uint8_t HostData[16] = {};
    double FirstMoment = 0;   // identifying
    double SecondMoment = 0;  // identifying
    int32_t ThirdKey = 0;     // identifying; the minor number of log prefixes
    uint8_t Kind = 0;         // identifying
    uint8_t HostFlags[4] = {};
    std::string Caption;  // the task's own log prefix; empty for none
    uint8_t HostByte = 0;
    int32_t FourthKey = 0;  // identifying
    int32_t HostNumber = -1;
    std::string HostTexts[3];
};

// The values of one item of a task, in order of addition. References to
// values stay valid until the item changes.
class TTaskItem {
public:
    TTaskItem(TUserTask* task, int32_t key) : task_(task), key_(key) {}
    TTaskItem(const TTaskItem&) = delete;
    TTaskItem& operator=(const TTaskItem&) = delete;

    TUserTask* Task() const { return task_; }
    int32_t Key() const { return key_; }
    int32_t Count() const { return static_cast<int32_t>(values_.size()); }
    TTaskValueRec& Values(int32_t index) { return values_.at(static_cast<size_t>(index)); }
    const TTaskValueRec& Values(int32_t index) const { return values_.at(static_cast<size_t>(index)); }

    // Appends a zeroed value with the time stamp (flag bits 0 and 1 clear)
    // and counts it in the task's values count.
    int32_t AddValue(double timeStamp);
    // The first value whose time stamp lies within half a second; -1 when none.
    int32_t IndexOfDate(double timeStamp) const {
        for (size_t i = 0; i < values_.size(); ++i) {
            const double difference = values_[i].TimeStamp - timeStamp;
            if (difference < kSameValueDays && -difference < kSameValueDays)
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    void SetFlagBit0(int32_t index, bool on) { SetFlagBit(index, 0x01, on); }
    void SetInModify(int32_t index, bool on) { SetFlagBit(index, 0x02, on); }
    // Deletes one value and uncounts it from the task's values count.
    void Delete(int32_t index);
    // Frees every value; the task's values count stays as it is.
    void Clear() { values_.clear(); }

    uint8_t HostByte = 0;
    std::string HostText;

private:
    void SetFlagBit(int32_t index, uint8_t bit, bool on) {
        TTaskValueRec& value = Values(index);
        value.Flags = static_cast<uint8_t>(on ? value.Flags | bit : value.Flags & ~bit);
    }

    TUserTask* task_;
    int32_t key_;
    std::vector<TTaskValueRec> values_;
};

// A task: its items sorted by key, each key once.
class TUserTask {
public:
    explicit TUserTask(TLogger* logger) : logger_(logger) {}
    TUserTask(const TUserTask&) = delete;
    TUserTask& operator=(const TUserTask&) = delete;
    virtual ~TUserTask() = default;

    TLogger* Logger() const { return logger_; }
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TTaskItem& Items(int32_t index) { return *items_.at(static_cast<size_t>(index)); }
    const TTaskItem& Items(int32_t index) const { return *items_.at(static_cast<size_t>(index)); }
    int32_t IndexOfKey(int32_t key) const {
        const auto place = LowerBound(key);
        return place != items_.end() && (*place)->Key() == key ? static_cast<int32_t>(place - items_.begin()) : -1;
    }
    // The index of the item with the key, made when there is none.
    int32_t FindOrAddItem(int32_t key) {
        auto place = LowerBound(key);
        if (place == items_.end() || (*place)->Key() != key)
            place = items_.insert(place, std::make_unique<TTaskItem>(this, key));
        return static_cast<int32_t>(place - items_.begin());
    }
    void DeleteItem(int32_t index) {
        (void)Items(index);
        items_.erase(items_.begin() + index);
    }
    void Clear() { items_.clear(); }

    TRUserTaskData Data;
    // Raised for every value added, lowered for every value deleted one by
    // one; set by the host. Negative: values expected; positive: values ready.
    int32_t ValuesCount = 0;
    std::vector<uint8_t> ExtraData;  // the host's, freed with the task

private:
    using TItems = std::vector<std::unique_ptr<TTaskItem>>;
    TItems::const_iterator LowerBound(int32_t key) const {
        return std::lower_bound(items_.begin(), items_.end(), key,
                                [](const std::unique_ptr<TTaskItem>& item, int32_t k) { return item->Key() < k; });
    }

    TLogger* logger_;
    TItems items_;
};

inline int32_t TTaskItem::AddValue(double timeStamp) {
    TTaskValueRec value{};
    value.TimeStamp = timeStamp;
    values_.push_back(value);
    // Counts wrap like the family's 32-bit integers instead of overflowing.
    task_->ValuesCount = static_cast<int32_t>(static_cast<uint32_t>(task_->ValuesCount) + 1u);
    return Count() - 1;
}

inline void TTaskItem::Delete(int32_t index) {
    (void)Values(index);
    values_.erase(values_.begin() + index);
    task_->ValuesCount = static_cast<int32_t>(static_cast<uint32_t>(task_->ValuesCount) - 1u);
}

// The host's task with its own lock. The accessors below take the lock for
// one read each; a host sharing a task between threads holds the lock around
// its other calls.
class TCSUserTask : public TUserTask {
public:
    using TUserTask::TUserTask;

    std::recursive_mutex& CriticalSection() { return lock_; }

    int32_t LockedCount() {
        return Locked([this] { return Count(); });
    }
    int32_t GetTaskMajor() {
        return Locked([this] { return Data.SecondKey; });
    }
    int32_t GetTaskMinor() {
        return Locked([this] { return Data.ThirdKey; });
    }
    int32_t GetTaskIndex() {
        return Locked([this] { return Data.FirstKey; });
    }
    TLogger* GetTaskLogger() {
        return Locked([this] { return Logger(); });
    }
    // The caption cut to 255 characters.
    std::string GetTaskCaption() {
        return Locked([this] {
            size_t end = 0;
            for (int characters = 0; end < Data.Caption.size(); ++end)
                if ((static_cast<uint8_t>(Data.Caption[end]) & 0xC0) != 0x80 && ++characters > 255)
                    break;
            return Data.Caption.substr(0, end);
        });
    }
    // nullptr for an index outside the items.
    TTaskItem* LockedGetItem(int32_t index) {
        return Locked([this, index] { return index >= 0 && index < Count() ? &Items(index) : nullptr; });
    }
    int32_t LockedIndexOfItem(int32_t key) {
        return Locked([this, key] { return IndexOfKey(key); });
    }

private:
    template <typename F>
    auto Locked(F read) -> decltype(read()) {
        std::lock_guard<std::recursive_mutex> lock(lock_);
        return read();
    }

    std::recursive_mutex lock_;
};

extern "C" {

// ---- Task values ----------------------------------------------------------

// Sets the in-modify flag (bit 1) of every value of the item.
ORB_API bool SetAllTaskItemValuesInModify(TTaskItem* item) noexcept;
// The same for the item with the key, or for every item when none has it.
ORB_API bool SetAllTaskValuesInModify(TCSUserTask* task, int32_t key) noexcept;
// Copies the ready values of source over the destination's values within
// half a second, or adds them; with remove deletes them from source, and
// source items left empty.
ORB_API bool CopyReadyValues(TUserTask* source, TUserTask* destination, bool remove) noexcept;
// Appends every value of source to the destination's items of the same keys.
ORB_API bool CopyAllValues(TUserTask* source, TUserTask* destination) noexcept;
ORB_API bool DataOfTasksAreEqual(const TUserTask* a, const TUserTask* b) noexcept;
// A new task with the same logger and description, no items and values
// count 0; nullptr for none. The caller deletes it.
ORB_API TUserTask* CopyTaskOnly(const TUserTask* task) noexcept;
ORB_API bool SetTaskvaluesCount(TUserTask* task, int32_t count) noexcept;

// ---- Values counts --------------------------------------------------------

// Reports the task's values count under the script and JWL group: a
// negative count is the number expected; a positive one moves that many
// from expected to ready.
ORB_API bool AddTaskValuesCount(int32_t script, int32_t jwl, const TUserTask* task) noexcept;
ORB_API bool DeleteTaskValuesCount(int32_t script, int32_t jwl, const TUserTask* task) noexcept;
ORB_API int32_t GetTaskReadyValuesCount(int32_t script, int32_t jwl, const TUserTask* task) noexcept;
ORB_API int32_t GetTaskTotalValuesCount(int32_t script, int32_t jwl, const TUserTask* task) noexcept;

// ---- Logging --------------------------------------------------------------

// Message types: 0 none, 1 syntax error, 2 error, 3 warning, 4 fatal error,
// 5 information, 6 debug; a larger type is written as its number.
//
// The message "<prefix>\t<text>" goes to the task logger, or, when there is
// none or it throws, to the general logger (with the failure described at
// its end). Either logger may be nullptr. False only for refused texts.
ORB_API bool AddMsgToLogger(uint8_t type, const char* source, const char* prefix, const char* text, TLogger* taskLogger,
                            TLogger* logger) noexcept;
// The same with the task's logger and its prefix: its caption, or
// "Task <major>.<minor>[<index>]: ". task may be nullptr.
ORB_API bool AddToLogger(TCSUserTask* task, uint8_t type, const char* source, const char* text,
                         TLogger* logger) noexcept;

// ---- Widgets (run on the thread of the host's QApplication) ---------------

// An empty edit gets the default text, all of it selected; with upperCase
// the text becomes upper case. False without a QApplication.
ORB_API bool AutoFillDefault(QLineEdit* edit, uint8_t upperCase, const char* defaultText) noexcept;
// Shows the model in a modal grid window captioned with its row count and
// returns the window's modal result (2 when it was closed); -1 without a
// QApplication.
ORB_API int32_t ShowDebugDataSet(QAbstractItemModel* dataSet) noexcept;

// ---- Form layouts (the per-user registry store) ---------------------------

// The form's placement under HKEY_CURRENT_USER keyPath, as the value named
// by its objectName (its class name when that is empty): "Maximized", or
// "Left,Top,Width,Height" of pos() and size(). Save: false when the form is
// NULL or the store refuses. Restore: once per form name and process; a
// value of four parts sets each part that is a whole number, any other
// value nothing, and bounds that would leave the form off every screen are
// not applied.
ORB_API bool SaveFormLayout(QWidget* form, const char* keyPath) noexcept;
ORB_API bool RestoreFormLayout(QWidget* form, const char* keyPath) noexcept;
}
