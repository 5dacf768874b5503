// A transport paced as a serial line of a given rate (the simulator's
// --baud): what the program sends reaches the session, and what the
// session writes reaches the program, only when it would have crossed such
// a line. A timer on the absolute schedule acts on each chunk.
#pragma once

#include "LineSchedule.h"
#include "Transports.h"

#include <deque>
#include <memory>

class TPacedTransport : public TSimTransport {
    Q_OBJECT
public:
    TPacedTransport(std::unique_ptr<TSimTransport> line, int baud);
    ~TPacedTransport() override;

    // Queues the bytes on the outgoing line; true, as the line takes them.
    bool Write(const TBytes& bytes) override;
    // Closes after the bytes already queued have crossed.
    void CloseClient() override;
    // The bytes still to cross, and what the line under it holds.
    qint64 Backlog() const override;
    void Refuse() override { line_->Refuse(); }
    QString Address() const override { return line_->Address(); }

private:
    struct TChunk {
        int64_t dueNs = 0;
        TBytes bytes;
        bool close = false;  // outgoing only: close the connection here
    };

    void OnReceived(const TBytes& bytes);
    void OnConnectionChange();
    void Deliver();
    void Arm();

    std::unique_ptr<TSimTransport> line_;
    TLineSchedule incoming_;
    TLineSchedule outgoing_;
    std::deque<TChunk> toSession_;
    std::deque<TChunk> toProgram_;
    int timer_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
