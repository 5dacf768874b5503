/*
 * Runs queued output steps against the transport from Pump, which returns whenever a step must
 * wait and is called again by the single-shot timer. clears_ counts Clear calls, so Pump and
 * PourNoise can tell when a write, close or refuse cleared the queue under them and stop touching
 * it.
 */
#include "OutputQueue.h"

#include <algorithm>

namespace {

// Noise goes out in pieces of this size while less than kNoiseBacklog waits
// unsent: the program's reading sets the pace, and memory stays small.
constexpr int64_t kNoisePiece = 64 * 1024;
constexpr qint64 kNoiseBacklog = 1024 * 1024;
constexpr int kLineFullRetryMs = 1;

}  // namespace

TOutputQueue::TOutputQueue(TSimTransport& transport, TSimLog& log) : transport_(transport), log_(log) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TOutputQueue::Pump);
}

// If the timer is running, a wait or a line-full retry is pending, and the new steps go in behind
// it.
void TOutputQueue::Push(TOutPlan plan) {
    for (TOutStep& step : plan)
        steps_.push_back(std::move(step));
    if (!timer_.isActive())
        Pump();
}

// Noise poured partway through the front step is logged as not whole before the step is dropped.
void TOutputQueue::Clear() {
    if (!steps_.empty() && noiseSent_ > 0)
        LogNoise(false);
    steps_.clear();
    timer_.stop();
    noiseSent_ = 0;
    ++clears_;
}

void TOutputQueue::Pump() {
    const uint64_t clears = clears_;
    while (!steps_.empty()) {
        TOutStep& step = steps_.front();
        if (step.delayMs > 0) {
            // Zeroing the delay lets the timer's return write the step instead of waiting again;
            // the bytes are taken out too, so a return after a noise pause does not write them
            // twice.
            timer_.start(std::exchange(step.delayMs, 0));
            return;
        }
        if (!step.bytes.empty()) {
            const TBytes bytes = std::exchange(step.bytes, {});
            // A failed write is logged as lost, and the step carries on.
            const bool written = transport_.Write(bytes);
            log_.Write(written ? QStringLiteral("out") : QStringLiteral("out_lost"), {{"hex", ToHex(bytes)}});
            if (clears != clears_)
                return;  // the write ended the connection
        }
        if (!PourNoise())
            return;
        // Taken off first: closing the connection may clear the queue.
        const TOutStep done = std::move(steps_.front());
        steps_.pop_front();
        if (done.closeAfter) {
            log_.Write("close");
            transport_.CloseClient();
        }
        if (done.refuseAfter) {
            log_.Write("refuse");
            transport_.Refuse();
        }
        if (clears != clears_)
            return;
    }
}

// For 200000 bytes of noise this writes 65536 bytes three times and then 3392, pausing 1 ms
// whenever 1 MiB or more waits unsent.
bool TOutputQueue::PourNoise() {
    if (steps_.front().noise <= 0)
        return true;
    const uint64_t clears = clears_;
    while (steps_.front().noise > 0) {
        if (transport_.Backlog() >= kNoiseBacklog) {
            timer_.start(kLineFullRetryMs);
            return false;
        }
        const int64_t count = std::min(steps_.front().noise, kNoisePiece);
        const bool written = transport_.Write(noise_.Next(size_t(count)));
        if (clears != clears_)
            return false;
        if (!written)
            break;  // no client left to take the rest
        steps_.front().noise -= count;
        noiseSent_ += count;
    }
    LogNoise(steps_.front().noise == 0);
    noiseSent_ = 0;
    return true;
}

void TOutputQueue::LogNoise(bool whole) { log_.Write("noise", {{"bytes", qint64(noiseSent_)}, {"whole", whole}}); }
