// Carries out planned steps on a transport, in order: each step waits its
// delay (without holding up the event loop), then writes. Every write is
// logged as it leaves.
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

    TSimTransport& transport_;
    TSimLog& log_;
    std::deque<TOutStep> steps_;
    QTimer timer_;
    bool delayServed_ = false;
};
