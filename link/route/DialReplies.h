// The bytes of a dial-up line, without any waiting: the modem's reply lines,
// the dial-out device's frames and receipts, the line events of the program
// at the far end of the virtual port, and the check that a route's number and
// modem command are fit to go on the line. The dial procedures
// (DialProcedure.h) and the fuzz targets share these.
#pragma once

#include "DeviceDialBytes.h"
#include "core/LinkRecords.h"

#include <QString>

#include <functional>
#include <optional>

// The modem's reply words, indexed from 1 as ParseModemReply returns them.
enum TModemAnswer : int {
    maNone = -1,  // no complete line yet
    maUnknown = 0,
    maOk = 1,
    maConnect = 2,
    maNoCarrier = 3,
    maError = 4,
    maNoDialtone = 5,
    maBusy = 6,
    maNoAnswer = 7,
};

// Most characters kept unconsumed in ModemReply; beyond it the oldest
// kModemReplyDrop go.
constexpr int kModemReplyKeep = 100;
constexpr int kModemReplyDrop = 50;

// Appends the packet's bytes to ModemReply, one character per byte.
void AppendModemReply(TModemSettings& modem, const TLinkPacket& packet);

// Consumes the first complete reply line, framed CR LF text CR LF with at
// least two characters of text, from ModemReply into ModemLine and returns
// the reply word it begins with (maUnknown for none); maNone while no line is
// complete. A CR that follows a line too short to be one starts the line
// afresh, so a reply right after an echoed command is still found.
int ParseModemReply(TModemSettings& modem);

// The dial-out device's frames (codec/DeviceDialBytes.h).
constexpr int kDeviceReplySize = 5;
constexpr int kDeviceFrameLimit = 40;  // longer replies are dropped before their 03

// The number as the device takes it: every "0" as ":", then "0" to end it.
QByteArray DeviceDigits(const QString& telefon);
TLinkPacket DeviceDialPacket(uint16_t dgi, const QString& telefon);
TLinkPacket DeviceHangUpPacket(uint16_t dgi);

// Feeds one received packet to the device's reply buffer (ModemReply):
// a 02 starts a frame, an 06 is the device's receipt (ticket set, not
// stored), a 03 ends a frame. Only the device's own reply frames (five bytes,
// the reversed route) are receipted through sendReceipt: a controller's
// answer on a connected line is receipted by the exchange that reads it.
void FeedDeviceReply(TModemSettings& modem, const TLinkPacket& packet, bool& ticketReceived,
                     const std::function<void()>& sendReceipt);
// The code of the device's reply frame in ModemReply, or -1.
int ParseDeviceReply(const TModemSettings& modem);

// Line events of the virtual port's far end.
constexpr uint8_t kLineConnected = 10;
bool IsLineIdleEvent(uint8_t kind);  // 9, 17, 18: a dial failed, a hang-up is done, the line dropped
// Applies a line event to ModemState: idle events end a dial or a hang-up;
// kind 10 connects only the dial it names.
void ApplyLineEvent(TModemSettings& modem, const TLinkPacket& packet, int32_t dialSerial);
// The next DialSerial: 2147483647 is followed by 100.
int32_t NextDialSerial(int32_t serial);

// Why a route's number or extra modem command must not go on the line (a CR,
// LF or ";" would add commands, NUL, 02 and 03 break the records), or nothing
// when both may. Numbers hold digits, "* # + , W P T ! @", blanks, "-", "("
// and ")"; the command holds no control characters.
std::optional<QString> RefusedDialText(const QString& telefon, const QString& initStr);
