/*
 * Turns link traffic into log lines. A raw block continues the last line when it goes in the same
 * direction within kMergeMs of the previous one and that line is still short; the line's stamp
 * then moves to the newest time. Otherwise the block starts a new stamped RX or TX line. Each
 * packet adds four lines: a dated heading, its header fields, a caption and its bytes. Every
 * change trims the oldest lines beyond kLineLimit and raises the revision. The number of lines
 * started since the last clear, together with the clear count, lets a viewer tell what it still
 * shows. Lines already made keep their text when the mode changes.
 */
#include "PacketLogLogic.h"

#include "FrameCodec.h"
#include "core/LinkEnvironment.h"

#include <algorithm>

namespace {

// "hh:nn:ss:zzz", put together by hand: it is made for every block.
QString TimeStamp(const QDateTime& time) {
    const QTime t = time.time();
    QString text;
    text.reserve(12);
    auto digits = [&](int value, int width) {
        // Width 3 starts at the hundreds, so 7 ms becomes "007" and 5 hours becomes "05".
        for (int divisor = width == 3 ? 100 : 10; divisor > 0; divisor /= 10)
            text += QChar(u'0' + value / divisor % 10);
    };
    digits(t.hour(), 2);
    text += u':';
    digits(t.minute(), 2);
    text += u':';
    digits(t.second(), 2);
    text += u':';
    digits(t.msec(), 3);
    return text;
}

// A control byte would break the line or the window's layout.
QChar Character(uint8_t byte) { return byte < 32 ? QChar(u'.') : QChar(char16_t(byte)); }

QString DecimalText(const QByteArray& bytes) {
    QString text;
    // Each byte takes three digits and an underscore: 7 becomes "007_" and 255 becomes "255_".
    text.reserve(bytes.size() * 4);
    for (const char byte : bytes) {
        const uint8_t value = uint8_t(byte);
        text += QChar(u'0' + value / 100);
        text += QChar(u'0' + value / 10 % 10);
        text += QChar(u'0' + value % 10);
        text += u'_';
    }
    return text;
}

QString HexText(const QByteArray& bytes) {
    return BytesToHexText(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()), QChar(u'_'));
}

QString CharacterText(const QByteArray& bytes) {
    QString text;
    for (const char byte : bytes)
        text += Character(uint8_t(byte));
    return text;
}

}  // namespace

QDateTime PacketLogNow() {
    // The C library looks at the zone file for every local time it makes;
    // the offset is asked once a minute instead.
    static qint64 offsetUntilMs = 0;
    static int offsetSeconds = 0;
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const qint64 nowMs = utc.toMSecsSinceEpoch();
    // The offset is shared by every call and read again once a minute, so a change of zone shows
    // up within a minute.
    if (nowMs >= offsetUntilMs) {
        offsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
        offsetUntilMs = nowMs + 60000;
    }
    return utc.toOffsetFromUtc(offsetSeconds);
}

// The first block is timed against the moment the log was made.
TPacketLogLogic::TPacketLogLogic(TClock clock) : clock_(std::move(clock)), lastTime_(clock_()) {}

void TPacketLogLogic::LogRawData(const QByteArray& bytes, TRawDirection direction) {
    const QDateTime now = clock_();
    QString line = lines_.isEmpty() ? QString() : lines_.last();
    // An empty log, after a clear for example, always starts a new line, whatever direction came
    // last.
    const bool continues = direction == lastDirection_ && lastTime_.msecsTo(now) <= kMergeMs &&
                           line.size() < kMergeBelowLength && !lines_.isEmpty();
    if (continues) {
        // The joined line carries the time of its latest block.
        const qsizetype p = line.indexOf(QStringLiteral("X\t")) + 1;
        if (p >= 8)
            line.replace(0, p - 4, TimeStamp(now));
    } else {
        line = TimeStamp(now) +
               (direction == TRawDirection::Received ? QStringLiteral(": RX\t") : QStringLiteral(": TX\t"));
        lines_.append(line);
        ++started_;
    }
    lastDirection_ = direction;
    lastTime_ = now;
    // A new line gets its heading plus the bytes; a joined line gets the bytes added after its
    // earlier ones, in the current mode.
    lines_.last() = line + RawText(bytes);
    Trim();
}

void TPacketLogLogic::LogPacket(const TLinkPacket& packet, TPacketDirection direction) {
    const QDateTime now = clock_();
    // The count is held to the buffer size so the copy never reads past Bytes.
    const int count = std::clamp<int>(packet.Count, 0, TLinkPacket::kBytesSize);
    const QByteArray bytes(reinterpret_cast<const char*>(packet.Bytes.data()), count);
    lines_.append(DateTimeToLogText(now) + (direction == TPacketDirection::Received
                                                ? QStringLiteral("\tПринят пакет")
                                                : QStringLiteral("\tОтправлен пакет")));
    lines_.append(QStringLiteral("    Тип=%1; Путь=%2; Макет=%3; Пакет=%4; Последний=%5; Резерв=%6")
                      .arg(packet.Kind)
                      .arg(QStringLiteral("%1").arg(packet.Route, 4, 16, QChar(u'0')).toUpper())
                      .arg(packet.RequestNo)
                      .arg(packet.PacketNo)
                      .arg(packet.Last)
                      .arg(packet.Reserve));
    lines_.append(QStringLiteral("    Данные:"));
    lines_.append(QStringLiteral("    ") + PacketText(bytes));
    // A packet's four lines all count as started.
    started_ += 4;
    Trim();
}

void TPacketLogLogic::Clear() {
    lines_.clear();
    // The count of started lines restarts, and the clear count tells a viewer to rebuild its text.
    started_ = 0;
    ++clears_;
    ++revision_;
}

QString TPacketLogLogic::RawText(const QByteArray& bytes) const {
    switch (mode_) {
    case TPacketLogMode::Hex: return HexText(bytes);
    case TPacketLogMode::Ascii: return CharacterText(bytes);
    case TPacketLogMode::Decimal: return DecimalText(bytes);
    }
    return {};
}

QString TPacketLogLogic::PacketText(const QByteArray& bytes) const {
    switch (mode_) {
    // Hex packet bytes end with one more underscore, unless there are none.
    case TPacketLogMode::Hex: return bytes.isEmpty() ? QString() : HexText(bytes) + u'_';
    case TPacketLogMode::Ascii: return CharacterText(bytes);
    case TPacketLogMode::Decimal: return DecimalText(bytes);
    }
    return {};
}

void TPacketLogLogic::Trim() {
    // The oldest lines go first; the revision rises even when nothing was trimmed, because the
    // caller changed the lines.
    while (lines_.size() > kLineLimit)
        lines_.removeFirst();
    ++revision_;
}
