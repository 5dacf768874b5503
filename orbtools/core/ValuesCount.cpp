/*
 * Keeps a tree of expected and ready value counts. Every change starts at a task node and is added
 * to each ancestor through the parent pointers. Owners hold their children through unique_ptr. A
 * task node's destructor subtracts its own counts, so erasing any subtree takes its counts out of
 * every node above it. TCSUserValuesCount walks script, then JWL, then task under one lock per
 * call, and prunes emptied levels on deletion.
 */
#include "core/ValuesCount.h"

#include <algorithm>

namespace orb {

namespace {

// The sum is done in unsigned arithmetic, so overflow wraps in a defined way. For example,
// INT32_MAX + 1 gives INT32_MIN.
int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingNegate(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

template <typename TNode>
TCSUserValuesCount::TCounts CountsOf(const TNode* node) {
    // A missing node reads as zero counts, so queries about an unknown script, JWL group or task
    // give {0, 0}.
    return node ? TCSUserValuesCount::TCounts{node->Ready(), node->Total()} : TCSUserValuesCount::TCounts{};
}

}  // namespace

void TCustomValuesCount::IncTotal(int32_t n) {
    for (TCustomValuesCount* node = this; node; node = node->parent_)
        node->total_ = WrappingAdd(node->total_, n);
}

void TCustomValuesCount::IncReady(int32_t n) {
    for (TCustomValuesCount* node = this; node; node = node->parent_)
        node->ready_ = WrappingAdd(node->ready_, n);
}

// Only the first child with that address is erased, and an absent child is ignored. Erasing
// destroys the child, whose destructor takes its counts back out of the ancestors.
void TCustomListValuesCount::Remove(const TCustomValuesCount* child) {
    const auto found = std::find_if(children_.begin(), children_.end(),
                                    [child](const std::unique_ptr<TCustomValuesCount>& c) { return c.get() == child; });
    if (found != children_.end())
        children_.erase(found);
}

void TTaskValuesCount::Clear() {
    // Negating the node's own counts subtracts exactly this node's share from it and from every
    // ancestor, leaving the node at zero.
    IncTotal(WrappingNegate(Total()));
    IncReady(WrappingNegate(Ready()));
}

void TTaskValuesCount::Apply(int32_t valuesCount) {
    // A negative count replaces the expected number set before. Apply(−5) then Apply(−3) leaves a
    // total of 3, and a later Apply(2) moves two values to ready: ready becomes 2 and total
    // becomes 1. A count of zero changes nothing.
    if (valuesCount < 0) {
        IncTotal(WrappingNegate(lastApplied_));
        lastApplied_ = WrappingNegate(valuesCount);
        IncTotal(lastApplied_);
    } else if (valuesCount > 0) {
        IncReady(valuesCount);
        IncTotal(WrappingNegate(valuesCount));
    }
}

TTaskValuesCount* TJWLValuesCount::FindTask(const TTaskIdentity& task) const {
    return Find<TTaskValuesCount>([&task](const TTaskValuesCount& node) { return node.Task() == task; });
}

TTaskValuesCount* TJWLValuesCount::FindOrAddTask(const TTaskIdentity& task) {
    // The task is found by exact identity equality in a linear search over the group's tasks.
    TTaskValuesCount* node = FindTask(task);
    return node ? node : Append<TTaskValuesCount>(task);
}

TJWLValuesCount* TScriptValuesCount::FindJWL(int32_t id) const {
    return Find<TJWLValuesCount>([id](const TJWLValuesCount& node) { return node.Id() == id; });
}

TJWLValuesCount* TScriptValuesCount::FindOrAddJWL(int32_t id) {
    TJWLValuesCount* node = FindJWL(id);
    return node ? node : Append<TJWLValuesCount>(id);
}

TScriptValuesCount* TUserValuesCount::FindScript(int32_t id) const {
    return Find<TScriptValuesCount>([id](const TScriptValuesCount& node) { return node.Id() == id; });
}

TScriptValuesCount* TUserValuesCount::FindOrAddScript(int32_t id) {
    TScriptValuesCount* node = FindScript(id);
    return node ? node : Append<TScriptValuesCount>(id);
}

void TCSUserValuesCount::AddTask(int32_t script, int32_t jwl, const TUserTask& task) {
    std::lock_guard<std::mutex> lock(lock_);
    // Any missing script, JWL or task node on the path is created before the count is applied.
    root_.FindOrAddScript(script)->FindOrAddJWL(jwl)->FindOrAddTask(TTaskIdentity(task.Data))->Apply(task.ValuesCount);
}

void TCSUserValuesCount::RemoveScriptIfEmpty(TScriptValuesCount* script) {
    if (script->Empty())
        root_.RemoveScript(script);
}

void TCSUserValuesCount::DeleteTask(int32_t script, int32_t jwl, const TUserTask& task) {
    std::lock_guard<std::mutex> lock(lock_);
    TScriptValuesCount* scriptNode = root_.FindScript(script);
    TJWLValuesCount* jwlNode = scriptNode ? scriptNode->FindJWL(jwl) : nullptr;
    TTaskValuesCount* taskNode = jwlNode ? jwlNode->FindTask(TTaskIdentity(task.Data)) : nullptr;
    // If the script, group or task is missing at any level, nothing changes.
    if (!taskNode)
        return;
    // The group is pruned before the script, because the script can only be empty after its last
    // group is gone.
    jwlNode->RemoveTask(taskNode);
    if (jwlNode->Empty())
        scriptNode->RemoveJWL(jwlNode);
    RemoveScriptIfEmpty(scriptNode);
}

void TCSUserValuesCount::DeleteJWL(int32_t script, int32_t jwl) {
    std::lock_guard<std::mutex> lock(lock_);
    TScriptValuesCount* scriptNode = root_.FindScript(script);
    if (!scriptNode)
        return;
    if (TJWLValuesCount* jwlNode = scriptNode->FindJWL(jwl))
        scriptNode->RemoveJWL(jwlNode);
    // This runs whether or not the group was found.
    RemoveScriptIfEmpty(scriptNode);
}

void TCSUserValuesCount::DeleteScript(int32_t script) {
    std::lock_guard<std::mutex> lock(lock_);
    if (TScriptValuesCount* scriptNode = root_.FindScript(script))
        root_.RemoveScript(scriptNode);
}

void TCSUserValuesCount::DeleteAll() {
    std::lock_guard<std::mutex> lock(lock_);
    // Destroying every child through their destructors brings the root's counts back to zero.
    root_.Clear();
}

TCSUserValuesCount::TCounts TCSUserValuesCount::All() {
    std::lock_guard<std::mutex> lock(lock_);
    return CountsOf(&root_);
}

TCSUserValuesCount::TCounts TCSUserValuesCount::Script(int32_t script) {
    std::lock_guard<std::mutex> lock(lock_);
    return CountsOf(root_.FindScript(script));
}

TCSUserValuesCount::TCounts TCSUserValuesCount::JWL(int32_t script, int32_t jwl) {
    std::lock_guard<std::mutex> lock(lock_);
    const TScriptValuesCount* scriptNode = root_.FindScript(script);
    return CountsOf(scriptNode ? scriptNode->FindJWL(jwl) : nullptr);
}

TCSUserValuesCount::TCounts TCSUserValuesCount::Task(int32_t script, int32_t jwl, const TUserTask& task) {
    std::lock_guard<std::mutex> lock(lock_);
    const TScriptValuesCount* scriptNode = root_.FindScript(script);
    const TJWLValuesCount* jwlNode = scriptNode ? scriptNode->FindJWL(jwl) : nullptr;
    return CountsOf(jwlNode ? jwlNode->FindTask(TTaskIdentity(task.Data)) : nullptr);
}

}  // namespace orb
