/*
 * Turns line bytes into dial decisions without waiting, keeping no state but the TModemSettings
 * passed in. Modem text collects in ModemReply and is cut into CR LF framed lines. Device bytes
 * are assembled into STX to ETX frames, and the device's own frames trigger a receipt. Far-program
 * line events move ModemState.
 */
#include "DialReplies.h"

#include "FrameCodec.h"
#include "LineBytes.h"

#include <array>

namespace {

// Order matches TModemAnswer from maOk on, since AnswerIndex returns the position plus one; no
// word is a prefix of another, so at most one matches.
const std::array<QLatin1String, 7> kModemAnswers = {
    QLatin1String("OK"),          QLatin1String("CONNECT"), QLatin1String("NO CARRIER"), QLatin1String("ERROR"),
    QLatin1String("NO DIALTONE"), QLatin1String("BUSY"),    QLatin1String("NO ANSWER"),
};

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
// CR LF, two characters of text, CR LF.
constexpr int kShortestLine = 6;

QString AsciiUpper(const QString& text) {
    QString upper = text;
    for (QChar& c : upper)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return upper;
}

int AnswerIndex(const QString& line) {
    for (size_t i = 0; i < kModemAnswers.size(); ++i)
        if (line.startsWith(kModemAnswers[i]))
            return static_cast<int>(i) + 1;
    return maUnknown;
}

bool DialableCharacter(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return true;
    return QStringView(u"*#+,WPTwpt!@ -()").contains(QChar(c));
}

}  // namespace

void AppendModemReply(TModemSettings& modem, const TLinkPacket& packet) {
    const int count = std::clamp<int>(packet.Count, 0, TLinkPacket::kBytesSize);
    modem.ModemReply += QLatin1String(reinterpret_cast<const char*>(packet.Bytes.data()), count);
}

// Example: for "AT\r\r\nOK\r\n" the first CR starts the line as CR, the echo's CR LF leaves
// "\r\n", then "OK" and CR follow. The final LF, with five characters before it, ends the walk:
// ModemLine becomes "OK", ModemReply keeps what follows, and maOk is returned.
int ParseModemReply(TModemSettings& modem) {
    const QString copy = AsciiUpper(modem.ModemReply);
    modem.ModemLine.clear();
    QString line;
    qsizetype walked = 0;
    for (; walked < copy.size(); ++walked) {
        const char16_t c = copy[walked].unicode();
        if (c == kLf) {
            if (line.isEmpty() || !line.endsWith(QChar(kCr))) {
                line.clear();
                continue;
            }
            const qsizetype before = line.size();
            line += QChar(kLf);
            if (before > 4)
                break;
        } else if (c == kCr) {
            // A CR after a line too short to be a reply starts the line
            // afresh: an echoed "AT" CR is followed by the reply's CR LF.
            if (line.size() < 4)
                line = QChar(kCr);
            else
                line += QChar(kCr);
        } else if (line.size() == 1) {
            // A lone CR followed by anything but LF does not open a line, so it is dropped.
            line.clear();
        } else if (!line.isEmpty()) {
            line += QChar(c);
        }
    }
    if (line.size() >= kShortestLine && line.endsWith(QLatin1String("\r\n"))) {
        modem.ModemReply = copy.mid(walked + 1);
        modem.ModemLine = line.mid(2, line.size() - 4);
        return AnswerIndex(modem.ModemLine);
    }
    // Without a complete line, a buffer over the keep limit loses its oldest kModemReplyDrop
    // characters and is left uppercased; a shorter one stays as received.
    if (copy.size() > kModemReplyKeep)
        modem.ModemReply = copy.mid(kModemReplyDrop);
    return maNone;
}

// Example: "105" becomes "1:5" and then "1:50".
QByteArray DeviceDigits(const QString& telefon) {
    QByteArray digits = telefon.toLatin1();
    digits.replace('0', ':');
    digits.append('0');
    return digits;
}

namespace {

// Frame layout: STX, route high byte, route low byte, command code, parameters, ETX. A frame
// longer than a packet is cut at kBytesSize.
TLinkPacket DevicePacket(uint16_t dgi, uint8_t code, const QByteArray& parameters) {
    QByteArray frame;
    frame.append(char(line::kStx)).append(char(dgi >> 8)).append(char(dgi & 0xFF)).append(char(code));
    frame.append(parameters).append(char(line::kEtx));
    TLinkPacket packet;
    packet.Kind = lpkHangUp;
    packet.Route = dgi;
    packet.PacketNo = 1;
    packet.Last = 1;
    packet.Count = static_cast<int32_t>(std::min<qsizetype>(frame.size(), TLinkPacket::kBytesSize));
    std::copy_n(frame.constData(), packet.Count, packet.Bytes.begin());
    return packet;
}

}  // namespace

TLinkPacket DeviceDialPacket(uint16_t dgi, const QString& telefon) {
    return DevicePacket(dgi, kDeviceDial, DeviceDigits(telefon));
}

TLinkPacket DeviceHangUpPacket(uint16_t dgi) { return DevicePacket(dgi, kDeviceHangUp, {}); }

namespace {

// A reply frame is exactly five characters and carries the route with its address digits reversed.
// A frame of another length or addressed elsewhere does not match.
bool IsOwnReply(const QString& frame, uint16_t dgi) {
    const uint16_t reply = ReverseAddressDigits(dgi);
    return frame.size() == kDeviceReplySize && frame[0].unicode() == line::kStx && frame[4].unicode() == line::kEtx &&
           frame[1].unicode() == (reply >> 8) && frame[2].unicode() == (reply & 0xFF);
}

}  // namespace

void FeedDeviceReply(TModemSettings& modem, const TLinkPacket& packet, bool& ticketReceived,
                     const std::function<void()>& sendReceipt) {
    QString& reply = modem.ModemReply;
    const int count = std::clamp<int>(packet.Count, 0, TLinkPacket::kBytesSize);
    for (int i = 0; i < count; ++i) {
        const uint8_t byte = packet.Bytes[i];
        // A start byte discards any partial frame, so a frame cut off mid-way never joins the
        // next.
        if (byte == line::kStx) {
            reply = QChar(line::kStx);
        } else if (byte == line::kEtx) {
            // An end byte closes an open frame of four to forty bytes; a run
            // of them after a frame must not grow the buffer without end.
            if (reply.size() <= 3 || reply.size() > kDeviceFrameLimit) {
                reply.clear();
                continue;
            }
            reply += QChar(line::kEtx);
            if (IsOwnReply(reply, modem.Dgi) && sendReceipt)
                sendReceipt();
        } else if (byte == line::kReceipt) {
            ticketReceived = true;
        } else if (reply.size() >= 1 && reply.size() < kDeviceFrameLimit) {
            reply += QChar(byte);
        } else {
            reply.clear();
        }
    }
}

int ParseDeviceReply(const TModemSettings& modem) {
    return IsOwnReply(modem.ModemReply, modem.Dgi) ? modem.ModemReply[3].unicode() : -1;
}

bool IsLineIdleEvent(uint8_t kind) { return kind == 9 || kind == 17 || kind == 18; }

void ApplyLineEvent(TModemSettings& modem, const TLinkPacket& packet, int32_t dialSerial) {
    if (IsLineIdleEvent(packet.Kind))
        modem.ModemState = msIdle;
    else if (packet.Kind == kLineConnected && modem.ModemState == msDialling &&
             packet.Reserve == static_cast<uint32_t>(dialSerial))
        modem.ModemState = msConnected;
}

// Wraps before signed overflow: 5 gives 6, and 2147483647 gives 100.
int32_t NextDialSerial(int32_t serial) { return serial >= 2147483647 ? 100 : serial + 1; }

std::optional<QString> RefusedDialText(const QString& telefon, const QString& initStr) {
    // The number is checked first, so when both are unfit its text is returned. Empty strings
    // pass.
    for (const QChar c : telefon)
        if (!DialableCharacter(c.unicode()))
            return QStringLiteral(": Номер телефона маршрута содержит недопустимые символы; набор отменён");
    for (const QChar c : initStr)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral(": Строка инициализации модема маршрута содержит управляющие символы; набор отменён");
    return std::nullopt;
}
