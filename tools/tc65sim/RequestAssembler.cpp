/*
 * Take tests each frame in order: first whether it repeats the previous frame byte for byte, then
 * whether it starts a new request, and last whether it is the packet awaited.
 */
#include "RequestAssembler.h"

TRequestAssembler::TResult TRequestAssembler::Take(const TRequestFrame& frame, const TBytes& content) {
    if (content == previous_)
        return {Outcome::Repetition, {}};
    // previous_ is set before the order checks, so a frame refused as OutOfOrder still counts as
    // previous, and an identical copy of it that follows is a Repetition.
    previous_ = content;

    const int packetNo = frame.PacketNo();
    // While a request is being assembled, packet 1 under the same request number does not start a
    // new request, and it passes only when packet 1 is the packet awaited after the numbers wrap.
    const bool started = (!assembling_ || frame.requestNo != requestNo_) && packetNo == 1;
    if (started) {
        assembling_ = true;
        requestNo_ = frame.requestNo;
        nextPacketNo_ = 1;
        message_.clear();
    }
    // Any mismatch drops the partial request, so assembly resumes only at the next packet 1.
    if (!assembling_ || frame.requestNo != requestNo_ || packetNo != nextPacketNo_) {
        assembling_ = false;
        return {Outcome::OutOfOrder, {}};
    }
    message_.insert(message_.end(), frame.data.begin(), frame.data.end());
    nextPacketNo_ = framing::NextPacketNo(packetNo);
    if (!frame.Last())
        return {Outcome::Accepted, {}, started};
    assembling_ = false;
    return {Outcome::Complete, message_, started};
}

void TRequestAssembler::Reset() {
    previous_.clear();
    assembling_ = false;
    requestNo_ = 0;
    nextPacketNo_ = 1;
    message_.clear();
}
