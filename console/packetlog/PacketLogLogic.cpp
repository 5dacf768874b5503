/*
 * Keeps the packet log as a list of text lines, capped at kLineLimit by dropping the oldest, with
 * a revision counter raised on every change so a view can tell when to redraw. Raw blocks build
 * one line per run of same-direction data. A block that comes within kMergeMs of the previous one,
 * in the same direction, while the last line is still shorter than kMergeBelowLength, is added to
 * that line, and the line's time stamp is refreshed. A parsed packet takes four lines: time and
 * direction, its header fields, a "Данные:" label, and its bytes. The mode chosen sets how bytes
 * are written.
 */
#include "PacketLogLogic.h"

#include "FrameCodec.h"
#include "core/LinkEnvironment.h"

#include <algorithm>

namespace {

QString TimeStamp(const QDateTime& time) { return time.toString(QStringLiteral("HH:mm:ss:zzz")); }

// A control byte would break the line or the window's layout.
QChar Character(uint8_t byte) { return byte < 32 ? QChar(u'.') : QChar(char16_t(byte)); }

QString DecimalText(const QByteArray& bytes) {
    QString text;
    for (const char byte : bytes)
        text += QStringLiteral("%1_").arg(uint8_t(byte), 3, 10, QChar(u'0'));
    return text;
}

QString CharacterText(const QByteArray& bytes) {
    QString text;
    for (const char byte : bytes)
        text += Character(uint8_t(byte));
    return text;
}

}  // namespace

TPacketLogLogic::TPacketLogLogic(TClock clock) : clock_(std::move(clock)), lastTime_(clock_()) {}

void TPacketLogLogic::LogRawData(const QByteArray& bytes, TRawDirection direction) {
    const QDateTime now = clock_();
    QString line = lines_.isEmpty() ? QString() : lines_.last();
    // lastDirection_ and lastTime_ describe the block logged before; a packet from LogPacket does
    // not change them.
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
    }
    lastDirection_ = direction;
    lastTime_ = now;
    // The block's text goes onto the end of either the new line or the joined line with its
    // refreshed stamp.
    lines_.last() = line + RawText(bytes);
    Trim();
}

void TPacketLogLogic::LogPacket(const TLinkPacket& packet, TPacketDirection direction) {
    const QDateTime now = clock_();
    // Count is clamped to 0..kBytesSize so that a bad count cannot read past the end of Bytes.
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
    Trim();
}

void TPacketLogLogic::Clear() {
    lines_.clear();
    ++revision_;
}

QString TPacketLogLogic::RawText(const QByteArray& bytes) const {
    switch (mode_) {
    case TPacketLogMode::Hex:
        // Raw hex goes through BytesToHexText with '_' between bytes, while packet hex below puts
        // '_' after each byte.
        return BytesToHexText(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()), QChar(u'_'));
    case TPacketLogMode::Ascii: return CharacterText(bytes);
    case TPacketLogMode::Decimal: return DecimalText(bytes);
    }
    return {};
}

QString TPacketLogLogic::PacketText(const QByteArray& bytes) const {
    switch (mode_) {
    case TPacketLogMode::Hex: {
        QString text;
        for (const char byte : bytes)
            text += QStringLiteral("%1_").arg(uint8_t(byte), 2, 16, QChar(u'0')).toUpper();
        return text;
    }
    case TPacketLogMode::Ascii: return CharacterText(bytes);
    case TPacketLogMode::Decimal: return DecimalText(bytes);
    }
    return {};
}

void TPacketLogLogic::Trim() {
    // Oldest lines are dropped first. The revision rises even when nothing is dropped, because
    // each caller has just added or changed a line.
    while (lines_.size() > kLineLimit)
        lines_.removeFirst();
    ++revision_;
}
