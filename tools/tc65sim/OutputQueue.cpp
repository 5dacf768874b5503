#include "OutputQueue.h"

TOutputQueue::TOutputQueue(TSimTransport& transport, TSimLog& log) : transport_(transport), log_(log) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TOutputQueue::Pump);
}

void TOutputQueue::Push(TOutPlan plan) {
    for (TOutStep& step : plan)
        steps_.push_back(std::move(step));
    if (!timer_.isActive())
        Pump();
}

void TOutputQueue::Clear() {
    steps_.clear();
    timer_.stop();
    delayServed_ = false;
}

void TOutputQueue::Pump() {
    while (!steps_.empty()) {
        if (steps_.front().delayMs > 0 && !delayServed_) {
            delayServed_ = true;
            timer_.start(steps_.front().delayMs);
            return;
        }
        delayServed_ = false;
        // Taken off first: closing the connection may clear the queue.
        const TOutStep step = std::move(steps_.front());
        steps_.pop_front();
        const bool written = transport_.Write(step.bytes);
        log_.Write(written ? QStringLiteral("out") : QStringLiteral("out_lost"), {{"hex", ToHex(step.bytes)}});
        if (step.closeAfter) {
            log_.Write("close");
            transport_.CloseClient();
        }
    }
}
