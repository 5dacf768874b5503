/*
 * Holds bytes in each direction until a serial line of the given baud would have carried them,
 * then passes them on: writes go to the wrapped transport, and received bytes go to this object's
 * listeners. Each direction has its own queue and TLineSchedule, and one timer file is armed for
 * the earliest due chunk of either queue. A connect or disconnect drops both queues and idles both
 * lines.
 */
#include "PacedTransport.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>
#include <ctime>

namespace {

int64_t NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

TPacedTransport::TPacedTransport(std::unique_ptr<TSimTransport> line, int baud)
    : line_(std::move(line)), incoming_(baud), outgoing_(baud) {
    // A timer file on CLOCK_MONOTONIC takes absolute times in nanoseconds;
    // a QTimer counts whole milliseconds from when it is started.
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    notifier_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        uint64_t expirations = 0;
        // Reading the expiry count clears the timer file's readiness, so the notifier does not
        // fire again until the next expiry.
        [[maybe_unused]] const ssize_t n = ::read(timer_, &expirations, sizeof expirations);
        Deliver();
    });
    connect(line_.get(), &TSimTransport::Received, this, &TPacedTransport::OnReceived);
    connect(line_.get(), &TSimTransport::ClientConnected, this, [this] {
        OnConnectionChange();
        emit ClientConnected();
    });
    connect(line_.get(), &TSimTransport::ClientDisconnected, this, [this] {
        OnConnectionChange();
        emit ClientDisconnected();
    });
}

TPacedTransport::~TPacedTransport() {
    if (timer_ >= 0)
        ::close(timer_);
}

// Returns true once the bytes are queued; the wrapped transport's own write result comes later and
// is not reported.
bool TPacedTransport::Write(const TBytes& bytes) {
    toProgram_.push_back({outgoing_.Crossed(NowNs(), bytes.size()), bytes, false});
    Arm();
    return true;
}

void TPacedTransport::CloseClient() {
    // The close waits for the last queued write and takes no line time of its own.
    const int64_t after = toProgram_.empty() ? NowNs() : toProgram_.back().dueNs;
    toProgram_.push_back({after, {}, true});
    Arm();
}

// Counts the bytes still held here as well as the wrapped transport's backlog, so all output not
// yet taken is included.
qint64 TPacedTransport::Backlog() const {
    qint64 queued = line_->Backlog();
    for (const TChunk& chunk : toProgram_)
        queued += qint64(chunk.bytes.size());
    return queued;
}

void TPacedTransport::OnReceived(const TBytes& bytes) {
    toSession_.push_back({incoming_.Crossed(NowNs(), bytes.size()), bytes, false});
    Arm();
}

// Whatever was on the line belonged to the connection that ended.
void TPacedTransport::OnConnectionChange() {
    toSession_.clear();
    toProgram_.clear();
    incoming_.Reset();
    outgoing_.Reset();
    Arm();
}

// In each pass, output to the program is handled before input from it.
void TPacedTransport::Deliver() {
    const int64_t now = NowNs();
    // Taken off first: a delivery may queue more, or clear both queues.
    while (!toProgram_.empty() && toProgram_.front().dueNs <= now) {
        const TChunk chunk = std::move(toProgram_.front());
        toProgram_.pop_front();
        if (chunk.close)
            line_->CloseClient();
        else
            line_->Write(chunk.bytes);
    }
    while (!toSession_.empty() && toSession_.front().dueNs <= now) {
        const TChunk chunk = std::move(toSession_.front());
        toSession_.pop_front();
        emit Received(chunk.bytes);
    }
    Arm();
}

void TPacedTransport::Arm() {
    // Zero stands for no due time, so with both queues empty the settime call gets all zeros. A
    // due time of 5250000000 ns is set as 5 s and 250000000 ns.
    int64_t next = 0;
    for (const auto* queue : {&toProgram_, &toSession_})
        if (!queue->empty() && (next == 0 || queue->front().dueNs < next))
            next = queue->front().dueNs;
    itimerspec when{};
    if (next > 0) {
        when.it_value.tv_sec = time_t(next / 1000000000);
        when.it_value.tv_nsec = long(next % 1000000000);
    }
    // A time already past fires at once; all zeros disarms.
    ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &when, nullptr);
}
