// The simulator's modem and dial-out device fed what a program may send:
// AT lines, escapes, device frames and junk, cut anywhere, on a clock that
// moves with the input, with line drops in between. The controller behind
// them only counts what reaches it.
#include "DialoutFront.h"
#include "ModemFront.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

const char* const kModemScripts[] = {
    R"({})",
    R"({"results": ["BUSY", "RING", "CONNECT 2400", "silence", "ERROR"], "echo": false})",
    R"({"results": ["silence", "CONNECT"], "resultDelayMs": 0})",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    TSimLog log;
    size_t reached = 0;
    auto controller = [&reached](const TBytes& bytes, qint64) {
        reached += bytes.size();
        return TOutPlan{{bytes}};
    };
    QString error;
    std::unique_ptr<ISimLineFront> front;
    if (data[0] & 1) {
        auto script = TModemScript::FromJson(
            QJsonDocument::fromJson(kModemScripts[(data[0] >> 1) % std::size(kModemScripts)]).object(), error);
        front = std::make_unique<TModemFront>(
            *script, controller, [] {}, log);
    } else {
        TDialoutScript script;
        script.replies = {"qu", "a", "", "qwx"};
        script.withheldReceipts = {2};
        script.replyDelayMs = data[0] >> 4;
        front = std::make_unique<TDialoutFront>(
            0x12AA, script, controller, [] {}, log);
    }
    qint64 now = 0;
    size_t at = 1;
    while (at < size) {
        // A head byte: bits 0-5 the length, bit 6 a long pause first, bit 7 a line drop after.
        const uint8_t head = data[at++];
        const size_t length = std::min<size_t>(head & 0x3F, size - at);
        now += (head & 0x40) ? 1100 : 3;
        front->Tick(now);
        front->Receive(TBytes(data + at, data + at + length), now);
        at += length;
        if (head & 0x80)
            front->DropLine(now);
    }
    front->Tick(now + 100000);
    return 0;
}
