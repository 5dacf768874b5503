#include "LineFront.h"

void TTimedOutput::Add(qint64 dueMs, TBytes bytes, std::function<void()> effect) {
    // Later items never go out before earlier ones: a line keeps its order.
    if (!items_.empty())
        dueMs = std::max(dueMs, items_.back().dueMs);
    items_.push_back({dueMs, std::move(bytes), std::move(effect)});
}

TOutPlan TTimedOutput::TakeDue(qint64 nowMs) {
    TOutPlan plan;
    while (!items_.empty() && items_.front().dueMs <= nowMs) {
        TItem item = std::move(items_.front());
        items_.pop_front();
        if (item.effect)
            item.effect();
        if (!item.bytes.empty())
            plan.push_back({std::move(item.bytes)});
    }
    return plan;
}
