/*
 * Writes day and correction records back to back into a payload and reads them again from answer
 * bytes. Each reader works from a read position that it moves forward only after a whole record
 * has been read. The list readers call the single-record readers until one of them gives nothing.
 */
#include "asuno/AsunoWire.h"

namespace {
// Returns 0 for a position at or past the end instead of letting the unsigned subtraction wrap to
// a huge count.
size_t Remaining(std::span<const uint8_t> bytes, size_t position) {
    return position < bytes.size() ? bytes.size() - position : 0;
}
}  // namespace

// Lets the day reader keep more points than Add allows.
class TAsunoWireAccess {
public:
    // Append is protected and has no MaxPoints check; the friend declaration in TAsunoSwitchList
    // is what permits this call.
    static void AddReadPoint(TAsunoSwitchList& list, TAsunoSwitch point) { list.Append(point); }
};

// A record takes 3 + 2n bytes; a day with two points writes 7 bytes.
void AppendDay(TDinamicByteArray& payload, const TAsunoDay& day) {
    payload.push_back(day.Month);
    payload.push_back(day.Day);
    payload.push_back(static_cast<uint8_t>(day.Count()));
    for (const TAsunoSwitch& point : day) {
        payload.push_back(point.First());
        payload.push_back(point.Second());
    }
}

void AppendDayList(TDinamicByteArray& payload, const TAsunoDayList& days) {
    for (const TAsunoDay& day : days)
        AppendDay(payload, day);
}

void AppendCorrection(TDinamicByteArray& payload, const TCorrectionTime& correction) {
    payload.push_back(correction.Month);
    payload.push_back(correction.Day);
    payload.push_back(correction.Hour);
    payload.push_back(correction.Minute);
    // A negative shift goes out as its two's-complement byte: -5 is written as 0xFB.
    payload.push_back(static_cast<uint8_t>(correction.Correction));
}

void AppendCorrectionList(TDinamicByteArray& payload, const TAsunoCorrectionList& corrections) {
    for (const TCorrectionTime& correction : corrections)
        AppendCorrection(payload, correction);
}

std::optional<TAsunoDay> ReadDay(std::span<const uint8_t> bytes, size_t& position) {
    if (Remaining(bytes, position) < kDayHeaderSize)
        return std::nullopt;
    // The reader advances a local copy, so a day whose points are cut short leaves the caller's
    // position at the day's header.
    size_t at = position;
    TAsunoDay day(bytes[at], bytes[at + 1]);
    const int pointCount = bytes[at + 2];
    at += kDayHeaderSize;
    // A count of 3 needs 6 bytes after the header.
    if (Remaining(bytes, at) < pointCount * kPointSize)
        return std::nullopt;
    for (int i = 0; i < pointCount; ++i, at += kPointSize) {
        TAsunoWireAccess::AddReadPoint(day, TAsunoSwitch(bytes[at], bytes[at + 1]));
    }
    position = at;
    return day;
}

TAsunoDayList ReadDayList(std::span<const uint8_t> bytes, size_t& position) {
    TAsunoDayList days;
    // The loop ends at the first record that is not whole, leaving position at its start; the
    // list's Add has no limit, so every whole day is kept.
    while (auto day = ReadDay(bytes, position))
        days.Add(std::move(*day));
    return days;
}

std::optional<TCorrectionTime> ReadCorrection(std::span<const uint8_t> bytes, size_t& position) {
    if (Remaining(bytes, position) < kCorrectionSize)
        return std::nullopt;
    // The pointer is taken before position moves past the five bytes it reads.
    const uint8_t* at = bytes.data() + position;
    position += kCorrectionSize;
    // Casting back to int8_t turns 0xFB into -5 again.
    return TCorrectionTime{at[0], at[1], at[2], at[3], static_cast<int8_t>(at[4])};
}

TAsunoCorrectionList ReadCorrectionList(std::span<const uint8_t> bytes, size_t& position) {
    TAsunoCorrectionList corrections;
    // Stopping at the limit means Add never refuses here, and position stays at the start of the
    // twenty-first record.
    while (corrections.Count() < TAsunoCorrectionList::MaxCorrections) {
        auto correction = ReadCorrection(bytes, position);
        if (!correction)
            break;
        corrections.Add(*correction);
    }
    return corrections;
}
