// Carries out planned steps on a transport, in order: each step waits its
// delay (without holding up the event loop), then writes. Every write is
// logged as it leaves; noise is poured in pieces while the line keeps up
// and logged once, with its count.
#pragma once

#include "OutputPlan.h"
#include "SimLog.h"
#include "Transports.h"

#include <QTimer>

#include <deque>

class TOutputQueue : public QObject {
    Q_OBJECT
public:
    TOutputQueue(TSimTransport& transport, TSimLog& log);
    void Push(TOutPlan plan);
    // Drops what is still waiting: it was meant for a connection that ended.
    void Clear();

private:
    void Pump();
    // Writes the front step's noise while the line takes it; false when the
    // line is full (the timer comes back) or the queue was cleared meanwhile.
    bool PourNoise();
    void LogNoise(bool whole);

    TSimTransport& transport_;
    TSimLog& log_;
    std::deque<TOutStep> steps_;
    QTimer timer_;
    TNoise noise_;
    int64_t noiseSent_ = 0;  // of the front step
    uint64_t clears_ = 0;
};
