// The link host's receive path fed with outside bytes cut into receive
// events: every byte before an online marker's event reaches the receiver
// once, in order, in packets of 1 to 255 bytes; each marker is answered once.
#include "../tests/common/RecordingLinkUi.h"

#include "host/LinkHost.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

class TQuietEnvironment : public TQtLinkEnvironment {
public:
    void Sleep(int) override {}
};

class TScriptedLine : public ISerialPort {
public:
    bool Open(const QString&, const TSerialSettings&) override { return true; }
    bool IsOpen() const override { return true; }
    void Close() override {}
    qint64 Write(const QByteArray& bytes) override {
        written += bytes;
        return bytes.size();
    }
    QByteArray Read(qint64 maxBytes) override {
        const QByteArray taken = pending.left(maxBytes);
        pending.remove(0, taken.size());
        return taken;
    }
    bool CarrierDetect() override { return true; }
    void SetReadyReadHandler(std::function<void()> handler) override { readyRead = std::move(handler); }

    QByteArray pending, written;
    std::function<void()> readyRead;
};

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Input: segments of a header byte and up to 63 bytes. Header bit 7 adds
// the first half of the marker at the end of the event, bit 6 the second
// half at its start, so markers split across events are reached.
std::vector<QByteArray> Events(const uint8_t* data, size_t size) {
    std::vector<QByteArray> events;
    size_t at = 0;
    while (at < size) {
        const uint8_t header = data[at++];
        const size_t length = std::min<size_t>(header & 0x3F, size - at);
        QByteArray event(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(length));
        at += length;
        if (header & 0x40)
            event.prepend("\x38\x03", 2);
        if (header & 0x80)
            event.append("\x02\xEE", 2);
        events.push_back(event);
    }
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_link_receive";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    TRecordingUi ui;
    TQuietEnvironment env;
    TLinkHost host(ui, env);
    auto owned = std::make_unique<TScriptedLine>();
    TScriptedLine& line = *owned;
    host.SetSerialPort(std::move(owned));
    QByteArray delivered;
    host.SetReceiver([&](const TLinkPacket& packet) {
        Check(packet.Kind == lpkReceived && packet.Last == 1 && packet.Count >= 1 && packet.Count <= 255);
        delivered.append(reinterpret_cast<const char*>(packet.Bytes.data()), packet.Count);
    });
    Check(host.OpenPort());

    QByteArray expected;
    uint32_t window = 0;
    int markers = 0;
    for (const QByteArray& event : Events(data, size)) {
        bool marked = false;
        for (const char byte : event) {
            window = window << 8 | static_cast<uint8_t>(byte);
            if (window == 0x02EE3803u) {
                marked = true;
                break;
            }
        }
        markers += marked;
        if (!marked)
            expected += event;
        line.pending = event;
        line.readyRead();
    }
    Check(delivered == expected);
    Check(ui.countdowns.size() == size_t(markers));
    Check(line.written == QByteArray("\x06\x02\xEE\x39\x03", 5).repeated(markers));
    return 0;
}
