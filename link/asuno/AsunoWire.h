// The lighting records inside request and answer payloads:
//   day record:        month, day, point count n, then n x (first, second)
//   correction record: month, day, hour, minute, signed minutes
// Records follow one another back to back until the payload ends.
#pragma once

#include "asuno/AsunoRecords.h"
#include "core/LinkRecords.h"

#include <cstddef>
#include <optional>
#include <span>

inline constexpr size_t kDayHeaderSize = 3;  // month, day, point count
inline constexpr size_t kPointSize = 2;      // first, second
inline constexpr size_t kCorrectionSize = 5;

void AppendDay(TDinamicByteArray& payload, const TAsunoDay& day);
// Every day in list order, empty days included (with a point count of 0).
void AppendDayList(TDinamicByteArray& payload, const TAsunoDayList& days);
void AppendCorrection(TDinamicByteArray& payload, const TCorrectionTime& correction);
void AppendCorrectionList(TDinamicByteArray& payload, const TAsunoCorrectionList& corrections);

// The readers take the answer bytes and a read position that they advance
// past what they read. A record that cannot be read whole gives nothing and
// leaves the position where it was.

// A day keeps every point the record announces (up to 255), without the
// eight-point limit of the list's Add: what the controller holds is shown
// as it is.
std::optional<TAsunoDay> ReadDay(std::span<const uint8_t> bytes, size_t& position);
// Days in the order of the answer (not placed by their month and day), up to
// the first record that cannot be read whole.
TAsunoDayList ReadDayList(std::span<const uint8_t> bytes, size_t& position);
std::optional<TCorrectionTime> ReadCorrection(std::span<const uint8_t> bytes, size_t& position);
// At most MaxCorrections; records after the twentieth are left unread.
TAsunoCorrectionList ReadCorrectionList(std::span<const uint8_t> bytes, size_t& position);
