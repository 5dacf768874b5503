// The outdoor-lighting schedule as the controller keeps it: up to eight switch
// points per calendar day, 372 day slots a year (12 months of 31 days, dates
// such as 30 February included so that a slot's index is month * 31 + day - 1),
// and up to twenty corrections that shift single points by some minutes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

// One switch point, kept as the two bytes it travels as:
//   first:  bits 0-4 hour, bit 5 KM3, bit 6 KM2, bit 7 KM1
//   second: bits 0-5 minute, bits 6-7 dimmer level
class TAsunoSwitch {
public:
    static constexpr uint8_t KM1 = 0x80;
    static constexpr uint8_t KM2 = 0x40;
    static constexpr uint8_t KM3 = 0x20;
    static constexpr uint8_t AllContactors = KM1 | KM2 | KM3;

    TAsunoSwitch(uint8_t first, uint8_t second) : first_(first), second_(second) {}
    // contactors is the unshifted mask of KM1..KM3; other bits are dropped.
    TAsunoSwitch(uint8_t hour, uint8_t minute, uint8_t contactors, uint8_t dimmer);

    uint8_t First() const { return first_; }
    uint8_t Second() const { return second_; }

    uint8_t GetHour() const { return first_ & 0x1F; }
    void SetHour(uint8_t hour);
    uint8_t GetMinute() const { return second_ & 0x3F; }
    void SetMinute(uint8_t minute);
    uint8_t GetContactors() const { return first_ & AllContactors; }
    void SetContactors(uint8_t contactors);
    uint8_t GetDimmer() const { return second_ >> 6; }
    void SetDimmer(uint8_t dimmer);
    // Number of contactors switched on, 0..3.
    int ContactorsOn() const;

    // The hour and minute as a time of day (day fraction, seconds 0).
    double GetTime() const;
    // Takes the hour and minute of a date-time; contactors and dimmer stay.
    void SetTime(double dateTime);

    bool operator==(const TAsunoSwitch&) const = default;

private:
    uint8_t first_;
    uint8_t second_;
};

// An owning list of records in the order they were added; each list
// decides how records get in.
template <typename T>
class TRecordList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const T& Items(int index) const { return items_.at(index); }
    T& Items(int index) { return items_.at(index); }
    void Clear() { items_.clear(); }
    // Removes the record at index; the later ones move up by one.
    void Delete(int index) {
        if (index < 0 || index >= Count())
            throw std::out_of_range("no record at this index");
        items_.erase(items_.begin() + index);
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const TRecordList&) const = default;

protected:
    int Append(T item) {
        items_.push_back(std::move(item));
        return Count() - 1;
    }

    std::vector<T> items_;
};

// The switch points of one day in the order they were added.
class TAsunoSwitchList : public TRecordList<TAsunoSwitch> {
public:
    static constexpr int MaxPoints = 8;

    // Both return the index of the new point, or -1 (nothing added) when the
    // list already holds MaxPoints points.
    int Add(uint8_t first, uint8_t second);
    int Add(uint8_t hour, uint8_t minute, uint8_t contactors, uint8_t dimmer);
    // Puts the points in order of their clock time (00:00 first); points of
    // the same time keep their order and every point its contactors and
    // dimmer level.
    void SortByTime();

    bool operator==(const TAsunoSwitchList&) const = default;

private:
    friend class TAsunoWireAccess;
};

class TAsunoDay : public TAsunoSwitchList {
public:
    TAsunoDay(uint8_t month, uint8_t day) : Month(month), Day(day) {}

    uint8_t Month;  // 0..11
    uint8_t Day;    // 1..31

    bool operator==(const TAsunoDay&) const = default;
};

class TAsunoDayList : public TRecordList<TAsunoDay> {
public:
    static constexpr int Months = 12;
    static constexpr int DaysPerMonth = 31;
    static constexpr int SlotCount = Months * DaysPerMonth;

    static int SlotIndex(int month, int day) { return month * DaysPerMonth + day - 1; }

    // Clears the list and adds the 372 empty day slots, month 0 day 1 first.
    void Fill();
    void Add(TAsunoDay day) { Append(std::move(day)); }

    bool operator==(const TAsunoDayList&) const = default;
};

// A shift of one switch point of one day by some minutes.
struct TCorrectionTime {
    uint8_t Month = 0;  // 0..11
    uint8_t Day = 1;    // 1..31
    uint8_t Hour = 0;   // the point it corrects
    uint8_t Minute = 0;
    int8_t Correction = 0;  // minutes

    bool operator==(const TCorrectionTime&) const = default;
};

class TAsunoCorrectionList : public TRecordList<TCorrectionTime> {
public:
    static constexpr int MaxCorrections = 20;

    // Index of the new correction, or -1 (nothing added) when the list is full.
    int Add(const TCorrectionTime& correction);

    bool operator==(const TAsunoCorrectionList&) const = default;
};
