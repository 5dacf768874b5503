// What the packet log window ("Передача и прием порта") shows, without the
// window: the last 100 lines of the raw blocks the byte lines sent and
// received and of the whole records of the virtual port, in hexadecimal,
// characters or decimal. Raw blocks of one direction that follow within
// 1000 ms are joined on one line while it is shorter than 51 characters.
// The clock is given, so tests need not wait.
#pragma once

#include "core/LinkRecords.h"
#include "host/LinkHostUi.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <cstdint>
#include <functional>

enum class TPacketLogMode : uint8_t { Hex = 0, Ascii = 1, Decimal = 2 };
enum class TRawDirection : uint8_t { None = 0, Received = 1, Sent = 2 };

// The local time for the log's stamps, cheaply (the zone's offset is
// looked up once a minute).
QDateTime PacketLogNow();

class TPacketLogLogic {
public:
    using TClock = std::function<QDateTime()>;

    static constexpr int kLineLimit = 100;
    static constexpr qint64 kMergeMs = 1000;
    static constexpr int kMergeBelowLength = 51;

    explicit TPacketLogLogic(TClock clock);

    void LogRawData(const QByteArray& bytes, TRawDirection direction);
    void LogPacket(const TLinkPacket& packet, TPacketDirection direction);
    void Clear();

    TPacketLogMode Mode() const { return mode_; }
    void SetMode(TPacketLogMode mode) { mode_ = mode; }

    const QStringList& Lines() const { return lines_; }
    // Moves on with every change of the lines: a window repaints when it has.
    uint64_t Revision() const { return revision_; }
    // Lines started since the last Clear (the first ones may be gone), and
    // how many times it was cleared: a window that shows the lines brings
    // itself up to date from them. Only the last line is ever changed.
    uint64_t LinesStarted() const { return started_; }
    uint64_t Clears() const { return clears_; }

private:
    QString RawText(const QByteArray& bytes) const;
    QString PacketText(const QByteArray& bytes) const;
    void Trim();

    TClock clock_;
    QStringList lines_;
    TRawDirection lastDirection_ = TRawDirection::None;
    QDateTime lastTime_;
    TPacketLogMode mode_ = TPacketLogMode::Hex;
    uint64_t revision_ = 0;
    uint64_t started_ = 0;
    uint64_t clears_ = 0;
};
