// The process-wide values counters: script nodes, under them JWL group
// nodes, under them task nodes; every node sums its children, so the root
// holds the overall expected (total) and ready counts. TCSUserValuesCount
// owns the tree and serialises every call with its lock.
#pragma once

#include "core/TaskValues.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orb {

class TCustomValuesCount {
public:
    explicit TCustomValuesCount(TCustomValuesCount* parent) : parent_(parent) {}
    TCustomValuesCount(const TCustomValuesCount&) = delete;
    TCustomValuesCount& operator=(const TCustomValuesCount&) = delete;
    virtual ~TCustomValuesCount() = default;

    virtual void Clear() {}
    // Adds to this node and every node above it. Counts wrap like the
    // family's 32-bit integers instead of overflowing.
    void IncTotal(int32_t n);
    void IncReady(int32_t n);
    int32_t Total() const { return total_; }
    int32_t Ready() const { return ready_; }

private:
    TCustomValuesCount* parent_;
    int32_t ready_ = 0;
    int32_t total_ = 0;
};

// A node with children, which it owns; destroying a child takes the
// child's counts back out of this node and the nodes above.
class TCustomListValuesCount : public TCustomValuesCount {
public:
    using TCustomValuesCount::TCustomValuesCount;
    ~TCustomListValuesCount() override { Clear(); }

    void Clear() override { children_.clear(); }
    bool Empty() const { return children_.empty(); }

protected:
    template <typename TChild, typename Matches>
    TChild* Find(Matches matches) const {
        for (const auto& child : children_)
            if (matches(static_cast<const TChild&>(*child)))
                return static_cast<TChild*>(child.get());
        return nullptr;
    }
    template <typename TChild, typename... Args>
    TChild* Append(Args&&... args) {
        children_.push_back(std::make_unique<TChild>(this, std::forward<Args>(args)...));
        return static_cast<TChild*>(children_.back().get());
    }
    void Remove(const TCustomValuesCount* child);

private:
    std::vector<std::unique_ptr<TCustomValuesCount>> children_;
};

class TTaskValuesCount : public TCustomValuesCount {
public:
    TTaskValuesCount(TCustomValuesCount* parent, const TTaskIdentity& task) : TCustomValuesCount(parent), task_(task) {}
    ~TTaskValuesCount() override { Clear(); }

    void Clear() override;
    const TTaskIdentity& Task() const { return task_; }
    // Negative: that many values expected (replacing the number expected
    // before); positive: that many moved from expected to ready.
    void Apply(int32_t valuesCount);

private:
    TTaskIdentity task_;
    int32_t lastApplied_ = 0;
};

class TJWLValuesCount : public TCustomListValuesCount {
public:
    TJWLValuesCount(TCustomValuesCount* parent, int32_t id) : TCustomListValuesCount(parent), id_(id) {}
    int32_t Id() const { return id_; }
    TTaskValuesCount* FindTask(const TTaskIdentity& task) const;
    TTaskValuesCount* FindOrAddTask(const TTaskIdentity& task);
    void RemoveTask(const TTaskValuesCount* task) { Remove(task); }

private:
    int32_t id_;
};

class TScriptValuesCount : public TCustomListValuesCount {
public:
    TScriptValuesCount(TCustomValuesCount* parent, int32_t id) : TCustomListValuesCount(parent), id_(id) {}
    int32_t Id() const { return id_; }
    TJWLValuesCount* FindJWL(int32_t id) const;
    TJWLValuesCount* FindOrAddJWL(int32_t id);
    void RemoveJWL(const TJWLValuesCount* jwl) { Remove(jwl); }

private:
    int32_t id_;
};

class TUserValuesCount : public TCustomListValuesCount {
public:
    TUserValuesCount() : TCustomListValuesCount(nullptr) {}
    TScriptValuesCount* FindScript(int32_t id) const;
    TScriptValuesCount* FindOrAddScript(int32_t id);
    void RemoveScript(const TScriptValuesCount* script) { Remove(script); }
};

// The one owner of the tree; every operation runs under its lock.
class TCSUserValuesCount {
public:
    void AddTask(int32_t script, int32_t jwl, const TUserTask& task);
    void DeleteTask(int32_t script, int32_t jwl, const TUserTask& task);
    void DeleteJWL(int32_t script, int32_t jwl);
    void DeleteScript(int32_t script);
    void DeleteAll();

    struct TCounts {
        int32_t Ready = 0;
        int32_t Total = 0;
    };
    TCounts All();
    TCounts Script(int32_t script);
    TCounts JWL(int32_t script, int32_t jwl);
    TCounts Task(int32_t script, int32_t jwl, const TUserTask& task);

private:
    // Removes the script when its last group is gone.
    void RemoveScriptIfEmpty(TScriptValuesCount* script);

    std::mutex lock_;
    TUserValuesCount root_;
};

}  // namespace orb
