// The dial-out device in front of the simulated controller, addressed by its
// own route word. It takes framed commands (02, route, code, parameters, 03),
// receipts each with 06 unless the script withholds it, and answers with
// five-byte frames on its reversed route: for each dial the script's codes
// (q started, u connected, a line failure, w broken, x busy), w after a
// hang-up. Once connected, everything not addressed to it goes to the
// controller and back; a line drop sends w. The program's receipt of a reply
// is taken by the device, every other 06 goes to the controller.
#pragma once

#include "LineFront.h"
#include "SimLog.h"

#include <optional>
#include <set>
#include <vector>

struct TDialoutScript {
    std::vector<QByteArray> replies;  // reply codes per dial, in order ("qu", "a", "" for none)
    QByteArray afterScript = "qu";    // once the list is used up
    std::set<int> withheldReceipts;   // ordinals of commands (from 1) not receipted
    int replyDelayMs = 100;

    static std::optional<TDialoutScript> FromJson(const QJsonObject& object, QString& error);
};

class TDialoutFront : public ISimLineFront {
public:
    using TControllerLine = std::function<TOutPlan(const TBytes&, qint64)>;
    static constexpr int kMaxFrame = 300;

    TDialoutFront(uint16_t route, TDialoutScript script, TControllerLine controller,
                  std::function<void()> resetController, TSimLog& log);

    TOutPlan Receive(const TBytes& bytes, qint64 nowMs) override;
    TOutPlan Tick(qint64 nowMs) override { return timed_.TakeDue(nowMs); }
    TOutPlan DropLine(qint64 nowMs) override;

    bool Connected() const { return connected_; }

private:
    TOutPlan OnFrame(const TBytes& frame, qint64 nowMs);
    TOutPlan OnCommand(const TBytes& frame, qint64 nowMs);
    TBytes Reply(uint8_t code) const;
    void ScheduleReplies(const QByteArray& codes, qint64 nowMs);
    TOutPlan ToController(const TBytes& bytes, qint64 nowMs);

    uint16_t route_;
    TDialoutScript script_;
    TControllerLine controller_;
    std::function<void()> resetController_;
    TSimLog& log_;
    TTimedOutput timed_;
    TBytes frame_;  // a frame being gathered; empty outside one
    bool connected_ = false;
    int commands_ = 0;
    size_t dials_ = 0;
    int repliesAwaitingReceipt_ = 0;
};
