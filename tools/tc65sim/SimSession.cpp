/*
 * Receive splits each chunk into tokens, and each frame token goes through OnFrame (decode, log,
 * Refusal, checksum) into OnRequestFrame, which hands it to the assembler and turns the outcome
 * into receipts, link errors or, once a message is complete, the controller's answer. Each step
 * returns a TOutPlan, and the plans from several frames in one chunk are joined in the order the
 * frames came. requestsStarted_ counts started requests and is passed to the fault plan as the
 * ordinal for receipt and answer faults. silentUntil_ is set by Answer after a restart and makes
 * Receive drop all input until that time.
 */
#include "SimSession.h"

#include "FrameCodec.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// Upper-case hex padded to two digits, for byte fields in the log: 10 becomes "0A".
QString Hex2(int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }
// Four-digit form for the route word: 0x1F becomes "001F".
QString Hex4(int value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

// Names of the faults in the order given, so the log shows which faults the plan took for this
// ordinal.
QJsonArray FaultNames(const std::vector<TFault>& faults) {
    QJsonArray names;
    for (const TFault& fault : faults)
        names.append(TFaultPlan::KindName(fault.kind));
    return names;
}

// Moves the steps of more onto the end of plan and keeps their order; more is taken by value, so
// callers can pass temporaries.
void Append(TOutPlan& plan, TOutPlan more) {
    plan.insert(plan.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

// The planner is built from the station address with its digits reversed and from the link's
// packetData setting. Station and link are copied; the controller, fault plan and log are held by
// reference and must outlive the session.
TSimSession::TSimSession(const TSimStation& station, const TSimLinkSettings& link, ISimController& controller,
                         TFaultPlan& faults, TSimLog& log)
    : station_(station),
      link_(link),
      controller_(controller),
      faults_(faults),
      log_(log),
      planner_(ReverseAddressDigits(station.address), link.packetData) {}

// The raw chunk is logged first, so bytes that are dropped during a restart silence still show in
// the log.
TOutPlan TSimSession::Receive(const TBytes& chunk, qint64 nowMs) {
    log_.Write("in", {{"hex", ToHex(chunk)}});
    // During the restart silence the chunk never reaches the tokenizer and produces no plan.
    if (nowMs < silentUntil_) {
        log_.Write("ignored", {{"why", "restarting"}});
        return {};
    }
    TOutPlan plan;
    // Tokens are handled in the order returned, and each frame's plan is appended, so replies go
    // out in frame order.
    for (TLineToken& token : tokenizer_.Feed(chunk.data(), chunk.size())) {
        switch (token.kind) {
        case TLineToken::Receipt: log_.Write("receipt"); break;
        case TLineToken::Oversize: log_.Write("oversize", {{"hex", ToHex(token.content)}}); break;
        case TLineToken::Frame: Append(plan, OnFrame(token.content, nowMs)); break;
        }
        // Set after every token, so that when the online answer arrives OnFrame can log whether a
        // receipt token came just before it.
        lastTokenWasReceipt_ = token.kind == TLineToken::Receipt;
    }
    return plan;
}

// A single step with delay 0; Answer overwrites that delay to place the marker after the restart
// silence.
TOutPlan TSimSession::OnlineMarker() {
    log_.Write("online_marker");
    return {TOutStep{TBytes(line::kOnlineMarker.begin(), line::kOnlineMarker.end()), 0, false}};
}

// requestsStarted_ and silentUntil_ are kept, so fault ordinals keep counting across connections
// and a running restart silence still holds.
void TSimSession::Reset() {
    tokenizer_.Reset();
    assembler_.Reset();
    lastTokenWasReceipt_ = false;
}

TOutPlan TSimSession::OnFrame(const TBytes& content, qint64 nowMs) {
    // The online answer is matched on its whole content before decoding and is only logged: no
    // receipt and no reply.
    if (std::ranges::equal(content, line::kOnlineAnswerContent)) {
        log_.Write("online_answer", {{"receiptBefore", lastTokenWasReceipt_}});
        return {};
    }
    const auto frame = DecodeRequestFrame(content, station_.type);
    // Content too short to decode is logged as a short frame and dropped without any reply.
    if (!frame) {
        log_.Write("frame", {{"hex", ToHex(content)}, {"short", true}});
        return {};
    }
    log_.Write("frame", {{"route", Hex4(frame->route)},
                         {"req", Hex2(frame->requestNo)},
                         {"code", Hex2(frame->code)},
                         {"netId", Hex2(frame->netIdByte)},
                         {"check", frame->checkOk},
                         {"packet", frame->PacketNo()},
                         {"last", frame->Last()},
                         {"data", ToHex(frame->data)}});
    // Refusal is checked before checkOk, so a frame for another station, with a request number
    // below the first, or with packet number 0 is ignored silently, even when its checksum is bad.
    if (const QString refusal = Refusal(*frame); !refusal.isEmpty()) {
        log_.Write("ignored", {{"why", refusal}});
        return {};
    }
    // A bad checksum on a frame this station takes gets a link error instead of a receipt, and the
    // frame never reaches the assembler.
    if (!frame->checkOk)
        return LinkError(frame->requestNo, framing::kChecksumError);
    return OnRequestFrame(*frame, content, nowMs);
}

TOutPlan TSimSession::OnRequestFrame(const TRequestFrame& frame, const TBytes& content, qint64 nowMs) {
    // started is counted before the outcome is handled, so the ordinal used for this frame's
    // receipt faults already includes the request it begins.
    const TRequestAssembler::TResult result = assembler_.Take(frame, content);
    if (result.started)
        ++requestsStarted_;
    switch (result.outcome) {
    case TRequestAssembler::Outcome::Repetition:
        log_.Write("repetition", {{"req", Hex2(frame.requestNo)}, {"packet", frame.PacketNo()}});
        // A repeated packet is receipted again with the bytes gathered so far.
        return Receipt(assembler_.Gathered());
    case TRequestAssembler::Outcome::Accepted: return Receipt(assembler_.Gathered());
    // A packet out of order gets the receipt of the gathered bytes first, then a packet-number
    // link error.
    case TRequestAssembler::Outcome::OutOfOrder: {
        TOutPlan plan = Receipt(assembler_.Gathered());
        Append(plan, LinkError(frame.requestNo, framing::kPacketNumberError));
        return plan;
    }
    case TRequestAssembler::Outcome::Complete: break;
    }
    // Only a complete message reaches this point.
    log_.Write("request",
               {{"req", Hex2(frame.requestNo)}, {"ordinal", requestsStarted_}, {"hex", ToHex(result.message)}});
    // The receipt for the last packet is planned before the answer, because the answer steps are
    // appended after it.
    TOutPlan plan = Receipt(result.message);
    Append(plan, Answer(frame.requestNo, result.message, nowMs));
    return plan;
}

TOutPlan TSimSession::Receipt(const TBytes& gathered) {
    // With receipts off in the link settings, TakeReceiptFaults is not called at all.
    if (!link_.receipts)
        return {};
    const std::vector<TFault> faults = faults_.TakeReceiptFaults(requestsStarted_, gathered);
    if (!faults.empty())
        log_.Write("fault", {{"ordinal", requestsStarted_}, {"faults", FaultNames(faults)}});
    return ReceiptPlan(faults);
}

TOutPlan TSimSession::Answer(uint8_t requestNo, const TBytes& request, qint64 nowMs) {
    // The controller is asked first; its answer and the faults taken for this ordinal then shape
    // the plan.
    const TSimAnswer answer = controller_.HandleRequest(request);
    const std::vector<TFault> faults = faults_.TakeAnswerFaults(requestsStarted_, request);
    if (!faults.empty())
        log_.Write("fault", {{"ordinal", requestsStarted_}, {"faults", FaultNames(faults)}});
    TOutPlan plan;
    // When the controller gives no message, its answer faults are still taken and logged, but
    // nothing is planned for them.
    if (answer.message) {
        plan = planner_.Plan(requestNo, *answer.message, faults);
        log_.Write("answer", {{"req", Hex2(requestNo)}, {"hex", ToHex(*answer.message)}, {"steps", int(plan.size())}});
    } else {
        log_.Write("answer", {{"req", Hex2(requestNo)}, {"silent", true}});
    }
    // After a restart, input is ignored until nowMs plus the silence, and the online marker is
    // appended carrying that delay: with silence 3000 at nowMs 10000, chunks before 13000 are
    // dropped and the marker step has delayMs 3000.
    if (answer.restartSilenceMs > 0) {
        silentUntil_ = nowMs + answer.restartSilenceMs;
        log_.Write("restart", {{"silenceMs", answer.restartSilenceMs}});
        TOutPlan marker = OnlineMarker();
        marker.front().delayMs = answer.restartSilenceMs;
        Append(plan, std::move(marker));
    }
    return plan;
}

// A link error is planned as a one-byte message holding the code under the frame's request number,
// with no faults.
TOutPlan TSimSession::LinkError(uint8_t requestNo, uint8_t code) {
    log_.Write("link_error", {{"req", Hex2(requestNo)}, {"code", Hex2(code)}});
    return planner_.Plan(requestNo, {code}, {});
}

// The checks run in a fixed order, route and net id, then request number, then packet number, and
// the first that fails names the reason.
QString TSimSession::Refusal(const TRequestFrame& frame) const {
    if (frame.route != station_.address || frame.netIdByte != framing::NetIdByte(station_.netId))
        return QStringLiteral("another station");
    if (frame.requestNo < framing::kFirstRequestNo)
        return QStringLiteral("request number");
    if (frame.PacketNo() == 0)
        return QStringLiteral("packet code");
    return {};
}
