// The link layer of the simulated controller on one connection: takes the
// program's bytes, cuts and checks the request frames, receipts them, joins
// the packets into request messages, asks the controller for the answer and
// plans what goes back on the line, faults included. It does no I/O itself:
// every call returns the steps to write, so the same session serves TCP and
// the pseudo-terminal, and tests can drive it directly.
#pragma once

#include "OutputPlan.h"
#include "RequestAssembler.h"
#include "Scenario.h"
#include "SimLog.h"

class TSimSession {
public:
    TSimSession(const TSimStation& station, const TSimLinkSettings& link, ISimController& controller,
                TFaultPlan& faults, TSimLog& log);

    // Bytes from the program; nowMs is a monotonic clock, used to stay
    // silent while the controller restarts.
    TOutPlan Receive(const TBytes& chunk, qint64 nowMs);
    // The device-online marker, as a controller sends it after it starts.
    TOutPlan OnlineMarker();
    // A new connection: no frame or request is carried over.
    void Reset();

    int RequestsStarted() const { return requestsStarted_; }

private:
    TOutPlan OnFrame(const TBytes& content, qint64 nowMs);
    TOutPlan OnRequestFrame(const TRequestFrame& frame, const TBytes& content, qint64 nowMs);
    TOutPlan Receipt(const TBytes& gathered);
    TOutPlan Answer(uint8_t requestNo, const TBytes& request, qint64 nowMs);
    TOutPlan LinkError(uint8_t requestNo, uint8_t code);
    // Why the frame is none this station takes; empty when it takes it.
    QString Refusal(const TRequestFrame& frame) const;

    TSimStation station_;
    TSimLinkSettings link_;
    ISimController& controller_;
    TFaultPlan& faults_;
    TSimLog& log_;
    TAnswerPlanner planner_;
    TFrameTokenizer tokenizer_;
    TRequestAssembler assembler_;
    int requestsStarted_ = 0;
    bool lastTokenWasReceipt_ = false;
    qint64 silentUntil_ = 0;
};
