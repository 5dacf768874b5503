// Plain records shared by every layer of the controller link: the station
// being served, the connection flags, time-out settings, modem settings, a
// station's network address, the query handed to the link and the answer it
// returns, and the packet record that travels between the protocol and the
// transports.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A growable byte array: request and answer bytes of the link.
using TDinamicByteArray = std::vector<uint8_t>;

struct TStancDescription {
    int32_t Id = -1;       // column Id of "Stanc.db"; -1 while none is chosen
    uint8_t NetId = 0;     // every request frame carries it as its NetId byte (framing::NetIdByte)
    int32_t Num = -1;      // column Num; -1 while none is chosen
    QString Name;          // shown in captions and time-out texts
    uint16_t Address = 0;  // route word: four hex digits 1..9, A; padded with A
    uint8_t Typ = 0;       // 10: this program's type; framing::kSumCheckedStationType: additive frame check
    int32_t Counters = 0;  // carried, not used by the link
    int32_t Groups = 0;    // carried, not used by the link
    QString Program;       // configurator program of the station type
    QString Directory;     // folder of that program
};

// The selected station with the flags of the current connection.
struct TSelectedState {
    TStancDescription Station;
    bool RefreshAfterWrite = false;  // a device window reads again after it wrote
    bool AutoPoll = false;           // periodic auto-poll is running
    bool ContinuousPoll = false;     // continuous polling is running
    bool ErrorDialog = true;         // one-byte link errors also get a message box
};

struct TProtocolSettings {
    double ReceiptTimeout = 5000;  // ms to wait for a receipt
    double DataTimeout = 30000;    // ms to wait for an answer packet
    int32_t DataAttempts = 5;      // exchanges made for one request
    int32_t ReceiptSends = 5;      // sends of one packet while receipts are awaited; <= 0: no receipts
};

enum TModemState : uint8_t {
    msIdle = 0,
    msDialling = 1,
    msHangingUp = 2,
    msLineBroken = 3,
    msConnected = 4,
};

// The dial-out device's route word of a route without one: the line is a
// plain modem line.
inline constexpr uint16_t kNoDialOutDevice = 0xAAAA;

struct TModemSettings {
    QString ModemIni = QStringLiteral("AT&FE0&D2&KS0=0S37=6&W");
    uint16_t Dgi = kNoDialOutDevice;  // route word of the dial-out device
    QString InitStr;                  // extra initialisation string of the route
    QString Telefon;                  // telephone number of the route
    uint8_t ModemState = msIdle;
    QString ModemReply;          // received text not yet split into lines
    QString ModemLine;           // last complete reply line
    bool bCarrierDetect = true;  // watch the carrier
    double CDTimeout = 1000;     // ms
    int32_t RingCount = 4;       // dial attempts
    double ATTimeout = 1000;     // ms to wait for a modem reply
    double DialTime = 200000;    // ms to wait for a connection
};

// A station's network address for the TCP/IP link ("NetParams.db"): an
// empty address and port 0 reach nothing.
struct TNetConnectData {
    QString IPAddress;
    int32_t IPPort = 0;
    int32_t StancId = -1;  // the station it was read for; -1: none in particular
};

// Only the second path is used: the folder of the station tables.
struct TPathCollection {
    QString Path1;
    QString ConfigDB;
    QString Path3;
};

struct TSimpleOrbelineQuery {
    uint16_t ExpectedSize = 0;        // expected answer size, for the progress bar only
    bool AnswerExpected = true;       // an answer follows the delivered request
    bool SinglePacketAnswer = false;  // the answer comes in one packet (progress bar only)
    TDinamicByteArray Data;           // the request bytes; never empty
};

// What the link returns. Data[0] is a placeholder; answer bytes begin at 1.
// While an exchange runs, Result is the number of answer bytes collected so
// far; 0 asks the caller to try again, -1 is a failure not to be retried.
struct TDataReceiv {
    TDinamicByteArray Data;
    int32_t Result = 0;
};

enum TLinkPacketKind : uint8_t {
    lpkRequest = 0,
    lpkReceived2 = 2,
    lpkReceived = 3,
    lpkReceipt = 6,
    lpkDial = 7,
    lpkHangUp = 8,
};

// The unit of every send and receive between the protocol and the
// transports. It crosses the virtual-port pipe byte for byte, so it has a
// fixed 272-byte little-endian wire form (Serialize / Parse below).
struct TLinkPacket {
    static constexpr size_t kWireSize = 272;
    static constexpr size_t kBytesSize = 256;

    uint8_t Kind = 0;
    uint16_t Route = 0;
    uint8_t RequestNo = 0;
    uint8_t PacketNo = 0;
    uint8_t Last = 0;
    uint32_t Reserve = 0;
    int32_t Count = 0;  // bytes used in Bytes (0..256)
    std::array<uint8_t, kBytesSize> Bytes{};

    using Wire = std::array<uint8_t, kWireSize>;
    Wire Serialize() const;
    // Refuses a record whose Count lies outside 0..256.
    static std::optional<TLinkPacket> Parse(const uint8_t* wire, size_t size);
};

struct TDevicePassword {
    int32_t Password = 0;  // sent with every request
    bool Entered = false;  // confirmed in the password dialog
};

// Empty for 0; otherwise the unknown-code text with four upper-case hex digits.
QString ControllerErrorText(uint16_t code);
