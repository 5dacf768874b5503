/*
 * Turns the controller's receipts and answers into output plans with the configured faults
 * applied. Plan checks faults in a fixed order: Silence gives nothing and Garbage gives only
 * noise; otherwise the message is changed, framed, and its frames are reordered or added to, and
 * Steps then sets the timing and closing of the writes. Find takes the first fault of a kind, so a
 * second fault of the same kind has no effect.
 */
#include "OutputPlan.h"

#include <algorithm>

namespace {

const TFault* Find(const std::vector<TFault>& faults, TFaultKind kind) {
    const auto it = std::find_if(faults.begin(), faults.end(), [kind](const TFault& f) { return f.kind == kind; });
    return it == faults.end() ? nullptr : &*it;
}

// A route and a request number that the program is not waiting for.
uint16_t OtherRoute(uint16_t route) { return route == 0x9999 ? 0x8888 : 0x9999; }
// The request number that framing gives after this one.
uint8_t OtherRequestNo(uint8_t requestNo) { return framing::NextRequestNo(requestNo); }

// More bytes between STX and ETX than a receiver takes: it abandons the frame.
TBytes OversizeFrame() {
    // 45 bytes longer than kMaxFrameContent in all, filled with 0x80, with STX and ETX at its
    // ends.
    TBytes frame(framing::kMaxFrameContent + 45, 0x80);
    frame.front() = line::kStx;
    frame.back() = line::kEtx;
    return frame;
}

// Complete, but under the 8 bytes an answer frame needs: the header of a
// one-packet answer and a single byte after it.
TBytes ShortFrame(uint16_t route, uint8_t requestNo) {
    // Seven bytes: STX, route high and low, request number, packet code, one byte, ETX.
    const uint8_t code = framing::PacketCode(1, true);
    return {line::kStx, static_cast<uint8_t>(route >> 8), static_cast<uint8_t>(route), requestNo, code, 0x80,
            line::kEtx};
}

// Bytes counting up from 0 (modulo 256), so a reader can check that every
// byte of a long answer arrived in its place.
TBytes FillerMessage(size_t size) {
    // For example, 300 bytes hold 0 to 255 and then 0 to 43.
    TBytes message(size);
    for (size_t i = 0; i < size; ++i)
        message[i] = static_cast<uint8_t>(i);
    return message;
}

}  // namespace

// Every instance starts from the same seed, so runs repeat; each byte is the top eight bits of the
// state, and the online tag byte is turned into 0xEF.
TBytes TNoise::Next(size_t count) {
    TBytes bytes(count);
    for (uint8_t& byte : bytes) {
        // xorshift32: cheap, and good enough to look like a line gone mad.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        byte = static_cast<uint8_t>(state_ >> 24);
        if (byte == line::kOnlineTag)
            byte = 0xEF;
    }
    return bytes;
}

// NoReceipt wins over LateReceipt; otherwise the single receipt byte goes out at once or after the
// late fault's delay.
TOutPlan ReceiptPlan(const std::vector<TFault>& faults) {
    if (Find(faults, TFaultKind::NoReceipt))
        return {};
    const TFault* late = Find(faults, TFaultKind::LateReceipt);
    return {TOutStep{{line::kReceipt}, late ? late->delayMs : 0, false}};
}

TOutPlan TAnswerPlanner::Plan(uint8_t requestNo, TBytes message, const std::vector<TFault>& faults) const {
    if (Find(faults, TFaultKind::Silence))
        return {};
    // A noise-only step with no bytes; a refusal also closes the connection.
    if (const TFault* garbage = Find(faults, TFaultKind::Garbage)) {
        TOutStep noise;
        noise.noise = garbage->size;
        noise.closeAfter = garbage->close || garbage->refuse;
        noise.refuseAfter = garbage->refuse;
        return {noise};
    }
    message = MessageAfterFaults(std::move(message), faults);
    return Steps(FramesAfterFaults(requestNo, message, faults), faults);
}

// LinkError wins, and the answer shrinks to its one code byte. LongAnswer fills exactly packets ×
// packetData bytes, for example 3 × 100 = 300.
TBytes TAnswerPlanner::MessageAfterFaults(TBytes message, const std::vector<TFault>& faults) const {
    if (const TFault* error = Find(faults, TFaultKind::LinkError))
        return {error->code};
    if (const TFault* longAnswer = Find(faults, TFaultKind::LongAnswer))
        return FillerMessage(static_cast<size_t>(longAnswer->packets) * static_cast<size_t>(packetData_));
    return message;
}

std::vector<TBytes> TAnswerPlanner::FramesAfterFaults(uint8_t requestNo, const TBytes& message,
                                                      const std::vector<TFault>& faults) const {
    std::vector<TBytes> frames = FrameAnswer(message, route_, requestNo, packetData_);
    if (const TFault* bad = Find(faults, TFaultKind::BadCrc)) {
        // The packet number counts from 1 and is clamped to the frames there are: 0 hits the first
        // frame, and 9 with 3 frames hits the last.
        const size_t index = static_cast<size_t>(std::clamp(bad->packet, 1, static_cast<int>(frames.size())) - 1);
        TBytes& frame = frames[index];
        frame[frame.size() - 3] ^= 0x01;  // low check byte; bit 7 stays set
    }
    // With one frame there is nothing to swap, so that frame is rebuilt with PacketCode(2, true)
    // as its code and the same message.
    if (Find(faults, TFaultKind::OutOfOrder)) {
        if (frames.size() >= 2)
            std::swap(frames[0], frames[1]);
        else
            frames[0] = BuildAnswerFrame(route_, requestNo, framing::PacketCode(2, true), message);
    }
    // With replace, only the stray answer goes out; otherwise its first frame goes in ahead of the
    // real ones. WrongRequestNo runs second, so when both faults are set its frame comes first.
    const auto misdirect = [&](TFaultKind kind, uint16_t route, uint8_t number) {
        const TFault* fault = Find(faults, kind);
        if (!fault)
            return;
        std::vector<TBytes> stray = FrameAnswer(message, route, number, packetData_);
        if (fault->replace)
            frames = std::move(stray);
        else
            frames.insert(frames.begin(), stray.front());
    };
    misdirect(TFaultKind::WrongRoute, OtherRoute(route_), requestNo);
    misdirect(TFaultKind::WrongRequestNo, route_, OtherRequestNo(requestNo));
    // Doubles every frame so far, strays included: A B becomes A A B B.
    if (Find(faults, TFaultKind::Duplicate)) {
        std::vector<TBytes> doubled;
        for (const TBytes& frame : frames) {
            doubled.push_back(frame);
            doubled.push_back(frame);
        }
        frames = std::move(doubled);
    }
    // Added after the doubling, so these frames appear once; the oversize frame is inserted last
    // and leads.
    if (Find(faults, TFaultKind::ShortFrame))
        frames.insert(frames.begin(), ShortFrame(route_, requestNo));
    if (Find(faults, TFaultKind::OversizeFrame))
        frames.insert(frames.begin(), OversizeFrame());
    return frames;
}

// Junk goes in front of every frame. CloseMidAnswer keeps half of the first step, junk counted,
// then closes: a 20-byte first frame sends 10 bytes and nothing after them.
TOutPlan TAnswerPlanner::Steps(std::vector<TBytes> frames, const std::vector<TFault>& faults) const {
    TOutPlan steps;
    const TFault* junk = Find(faults, TFaultKind::Junk);
    for (TBytes& frame : frames) {
        if (junk)
            frame.insert(frame.begin(), junk->bytes.begin(), junk->bytes.end());
        steps.push_back({std::move(frame), 0, false});
    }
    if (Find(faults, TFaultKind::CloseMidAnswer)) {
        TBytes& first = steps.front().bytes;
        first.resize(first.size() / 2);
        steps.resize(1);
        steps.front().closeAfter = true;
    }
    // Dribble splits everything into one-byte steps, each waiting gapMs before it, the first one
    // too; any close moves to the last byte.
    if (const TFault* dribble = Find(faults, TFaultKind::Dribble)) {
        TOutPlan single;
        for (const TOutStep& step : steps)
            for (uint8_t b : step.bytes)
                single.push_back({{b}, dribble->gapMs, false});
        single.back().closeAfter = steps.back().closeAfter;
        steps = std::move(single);
    }
    // DelayAnswer adds to the first step's wait, so after dribbling it lengthens the first byte's
    // gap.
    if (const TFault* delay = Find(faults, TFaultKind::DelayAnswer))
        steps.front().delayMs += delay->delayMs;
    return steps;
}
