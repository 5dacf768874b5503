// Small pure routines the link packet protocol rests on: the seven-bit
// packing that keeps every data byte of a frame above 0x7F (so STX, ETX and
// the receipt byte never occur inside a frame), the two frame checks, the
// route digit reversal and two text helpers.
#pragma once

#include <QString>

#include <cstdint>

// Packs the first count bytes of buf in place and sets count to the packed
// length. buf must have room for count + ceil(count / 7) bytes.
void PackSevenBit(uint8_t* buf, int& count);
// Reverses PackSevenBit in place and sets count to the data length; a count
// below 2 leaves buf and count as they are.
void UnpackSevenBit(uint8_t* buf, int& count);

constexpr int PackedLength(int count) { return count + (count + 6) / 7; }

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final xor.
uint16_t Crc16(const uint8_t* buf, int count);
// Frame checks: both high bits forced on so neither check byte is a control byte.
uint16_t FrameCrc(const uint8_t* buf, int count);
uint16_t FrameSum(const uint8_t* buf, int count);

// The four hex digits of route in reverse order (0x1A2B gives 0xB2A1): the
// route word that answer frames carry.
uint16_t ReverseAddressDigits(uint16_t route);

// Each byte as two upper-case hex digits, joined by separator unless it is 0.
QString BytesToHexText(const uint8_t* buf, int count, QChar separator);

// Fills size bytes with fill, then writes text right-aligned (reversed puts
// the first character in the last byte); only what fits is written.
void TextToFixedBuffer(const QString& text, uint8_t* buf, int size, uint8_t fill, bool reversed);
