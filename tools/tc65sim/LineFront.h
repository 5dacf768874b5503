// What may stand between the program's line and the simulated controller: a
// V.250 modem (ModemFront.h) or a dial-out device (DialoutFront.h). A front
// takes the program's bytes, answers for itself or hands them to the
// controller's session once its line is connected, and plans what goes back.
// It does no I/O and keeps no timer: the simulator calls Tick often, and the
// front writes what has fallen due by then, so tests drive it on a made-up
// clock.
#pragma once

#include "OutputPlan.h"
#include "SimFrames.h"

#include <QJsonObject>
#include <QString>

#include <deque>
#include <functional>

class ISimLineFront {
public:
    virtual ~ISimLineFront() = default;
    virtual TOutPlan Receive(const TBytes& bytes, qint64 nowMs) = 0;
    virtual TOutPlan Tick(qint64 nowMs) = 0;
    // The telephone line drops (standard input "nocarrier").
    virtual TOutPlan DropLine(qint64 nowMs) = 0;
};

// Writes that fall due later, each with what happens as it goes out.
class TTimedOutput {
public:
    void Add(qint64 dueMs, TBytes bytes, std::function<void()> effect = {});
    void Clear() { items_.clear(); }
    bool Empty() const { return items_.empty(); }
    // Everything due by nowMs, in the order added.
    TOutPlan TakeDue(qint64 nowMs);

private:
    struct TItem {
        qint64 dueMs;
        TBytes bytes;
        std::function<void()> effect;
    };
    std::deque<TItem> items_;
};

inline TBytes BytesOf(const QByteArray& text) { return TBytes(text.begin(), text.end()); }
inline void Append(TOutPlan& plan, TOutPlan more) {
    for (TOutStep& step : more)
        plan.push_back(std::move(step));
}
