// Joins the packets of one request into the whole request message: packets
// must come in order 1, 2, ... (wrapping after 121) under one request
// number; a frame identical to the previous one is a repetition (the program
// did not get our receipt) and is dropped.
#pragma once

#include "SimFrames.h"

class TRequestAssembler {
public:
    enum class Outcome {
        Accepted,    // a packet of a request that goes on
        Complete,    // the last packet: the message is whole
        Repetition,  // the same frame again
        OutOfOrder,  // not the packet awaited; the request is dropped
    };
    struct TResult {
        Outcome outcome = Outcome::Accepted;
        TBytes message;        // the whole request on Complete
        bool started = false;  // this packet began a new request
    };

    // content is the raw frame, used to recognise repetitions.
    TResult Take(const TRequestFrame& frame, const TBytes& content);
    // The request bytes gathered so far (the message on Complete).
    const TBytes& Gathered() const { return message_; }
    void Reset();

private:
    TBytes previous_;
    bool assembling_ = false;
    uint8_t requestNo_ = 0;
    int nextPacketNo_ = 1;
    TBytes message_;
};
