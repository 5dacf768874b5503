/*
 * Splits the bytes the program sends between the simulated dial-out device and the controller
 * behind it. Receive gathers frames from STX to ETX; frames carrying the device's route go to
 * OnCommand, while other frames and loose bytes pass through ToController, which drops them while
 * no connection is up. OnCommand receipts each command and hands the script's reply codes to
 * ScheduleReplies, which queues reply frames in timed_ at replyDelayMs steps for Tick to release.
 * The callback given with each reply updates connected_ and the count of receipts the device
 * expects, and a connected reply resets the controller once per connection.
 */
#include "DialoutFront.h"

#include "DeviceDialBytes.h"
#include "FrameCodec.h"
#include "LineBytes.h"

#include <QJsonArray>

#include <algorithm>
#include <iterator>

namespace {

// True when every byte is one of the five reply codes; an empty string passes, so "" in the
// replies means a dial answered with nothing.
bool KnownCodes(const QByteArray& codes) {
    constexpr uint8_t kReplies[] = {kDeviceDial, kDeviceConnected, kDeviceLineFailure, kDeviceBroken, kDeviceBusy};
    for (const char code : codes)
        if (std::find(std::begin(kReplies), std::end(kReplies), uint8_t(code)) == std::end(kReplies))
            return false;
    return true;
}

// The number in a dial command: ":" stands for "0", and a "0" ends it.
QString DialledNumber(const TBytes& frame) {
    QString number;
    // Starts after STX, the two route bytes and the code, and stops before the final byte; for
    // example the parameters '1' ':' '5' '0' give "105".
    for (size_t i = 4; i + 1 < frame.size(); ++i) {
        if (frame[i] == '0')
            break;
        number += frame[i] == ':' ? QChar('0') : QChar(frame[i]);
    }
    return number;
}

}  // namespace

std::optional<TDialoutScript> TDialoutScript::FromJson(const QJsonObject& object, QString& error) {
    TDialoutScript script;
    for (const QJsonValue& entry : object.value("replies").toArray())
        script.replies.push_back(entry.toString().toLatin1());
    // When "after" is absent, the default "qu" is passed as the fallback and kept.
    script.afterScript = object.value("after").toString(QString::fromLatin1(script.afterScript)).toLatin1();
    for (const QJsonValue& ordinal : object.value("withholdReceipts").toArray())
        script.withheldReceipts.insert(ordinal.toInt());
    script.replyDelayMs = object.value("replyDelayMs").toInt(script.replyDelayMs);
    const bool known =
        KnownCodes(script.afterScript) && std::all_of(script.replies.begin(), script.replies.end(), KnownCodes);
    if (!known) {
        error = QStringLiteral("dial-out replies take only the codes q, u, a, w and x");
        return std::nullopt;
    }
    return script;
}

TDialoutFront::TDialoutFront(uint16_t route, TDialoutScript script, TControllerLine controller,
                             std::function<void()> resetController, TSimLog& log)
    : route_(route),
      script_(std::move(script)),
      controller_(std::move(controller)),
      resetController_(std::move(resetController)),
      log_(log) {}

TBytes TDialoutFront::Reply(uint8_t code) const {
    // Replies go out on the route from ReverseAddressDigits, high byte first, as a fixed five-byte
    // frame.
    const uint16_t reply = ReverseAddressDigits(route_);
    return {line::kStx, uint8_t(reply >> 8), uint8_t(reply & 0xFF), code, line::kEtx};
}

TOutPlan TDialoutFront::ToController(const TBytes& bytes, qint64 nowMs) {
    if (!connected_) {
        log_.Write("ignored", {{"why", QStringLiteral("no line to the controller")}, {"hex", ToHex(bytes)}});
        return {};
    }
    return controller_(bytes, nowMs);
}

TOutPlan TDialoutFront::Receive(const TBytes& bytes, qint64 nowMs) {
    TOutPlan plan;
    TBytes loose;  // bytes outside the device's frames, for the controller
    // Loose bytes go to the controller in one call before each frame starts and once at the end,
    // so their order relative to the frames is kept.
    auto flushLoose = [&] {
        if (!loose.empty())
            Append(plan, ToController(std::exchange(loose, {}), nowMs));
    };
    for (const uint8_t byte : bytes) {
        if (frame_.empty()) {
            if (byte == line::kStx) {
                flushLoose();
                frame_.push_back(byte);
            } else if (byte == line::kReceipt && repliesAwaitingReceipt_ > 0) {
                --repliesAwaitingReceipt_;
                log_.Write("device_receipt");
            } else {
                loose.push_back(byte);
            }
            continue;
        }
        frame_.push_back(byte);
        // frame_ lives across calls, so a frame split over several reads is finished on a later
        // Receive.
        if (byte == line::kEtx) {
            Append(plan, OnFrame(std::exchange(frame_, {}), nowMs));
        } else if (frame_.size() > size_t(kMaxFrame)) {
            log_.Write("oversize", {{"hex", ToHex(frame_)}});
            frame_.clear();
        }
    }
    flushLoose();
    return plan;
}

TOutPlan TDialoutFront::OnFrame(const TBytes& frame, qint64 nowMs) {
    const bool forDevice = frame.size() >= 5 && frame[1] == (route_ >> 8) && frame[2] == (route_ & 0xFF);
    if (forDevice)
        return OnCommand(frame, nowMs);
    return ToController(frame, nowMs);
}

TOutPlan TDialoutFront::OnCommand(const TBytes& frame, qint64 nowMs) {
    // The ordinal counts every device command from 1, dial or not, which is the numbering
    // withheldReceipts uses.
    const int ordinal = ++commands_;
    const uint8_t code = frame[3];
    const bool withheld = script_.withheldReceipts.count(ordinal) > 0;
    TOutPlan plan;
    if (!withheld)
        plan.push_back({{line::kReceipt}});
    if (code == kDeviceDial) {
        // dials_ counts dials only; once it passes the end of the list, afterScript answers every
        // further dial.
        const QByteArray codes = dials_ < script_.replies.size() ? script_.replies[dials_] : script_.afterScript;
        ++dials_;
        log_.Write("device_dial", {{"number", DialledNumber(frame)},
                                   {"ordinal", ordinal},
                                   {"receipt", !withheld},
                                   {"replies", QString::fromLatin1(codes)}});
        // A dial whose receipt went missing is sent again; only the one
        // receipted is answered.
        if (!withheld)
            ScheduleReplies(codes, nowMs);
    } else if (code == kDeviceHangUp) {
        log_.Write("device_hangup", {{"ordinal", ordinal}, {"receipt", !withheld}});
        if (!withheld)
            ScheduleReplies(QByteArray(1, char(kDeviceBroken)), nowMs);
    } else {
        // An unknown code is still receipted unless withheld, but gets no replies.
        log_.Write("device_unknown", {{"hex", ToHex(frame)}});
    }
    return plan;
}

void TDialoutFront::ScheduleReplies(const QByteArray& codes, qint64 nowMs) {
    // Delays add up: with replyDelayMs 100, codes "qu" and nowMs 1000, q is due at 1100 and u at
    // 1200.
    qint64 due = nowMs;
    for (const char code : codes) {
        due += script_.replyDelayMs;
        const uint8_t byte = static_cast<uint8_t>(code);
        timed_.Add(due, Reply(byte), [this, byte] {
            ++repliesAwaitingReceipt_;
            log_.Write("device_reply", {{"code", QString(QChar(byte))}});
            // A repeated u while already connected does not reset the controller again; q leaves
            // the state alone, and a, w or x take the line down.
            if (byte == kDeviceConnected && !connected_) {
                connected_ = true;
                resetController_();
            } else if (byte != kDeviceConnected && byte != kDeviceDial) {
                connected_ = false;
            }
        });
    }
}

// Does nothing while not connected; otherwise w goes out at once, bypassing timed_, and counts as
// a reply awaiting the program's receipt.
TOutPlan TDialoutFront::DropLine(qint64 nowMs) {
    Q_UNUSED(nowMs);
    if (!connected_)
        return {};
    connected_ = false;
    ++repliesAwaitingReceipt_;
    log_.Write("line_drop");
    log_.Write("device_reply", {{"code", QString(QChar(kDeviceBroken))}});
    return {{Reply(kDeviceBroken)}};
}
