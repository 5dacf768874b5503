// The family's date letters on fixed fields, and the rounding to the
// millisecond before a date-time is split.
#include "core/FamilyDateTime.h"

#include <gtest/gtest.h>

namespace {

using orb::FormatDateTime;
using orb::TDateTimeFields;

TEST(FamilyDateFormat, Letters) {
    const TDateTimeFields fields{2024, 3, 5, 7, 8, 9, 45};
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"dd.mm.yyyy hh:nn:ss.zzz", "05.03.2024 07:08:09.045"},
        {"d.m.yy h:n:s.z", "5.3.24 7:8:9.45"},
        {"DD.MM.YYYY HH:MM:SS", "05.03.2024 07:08:09"},  // m right after h is minutes
        {"hh:mm mm", "07:08 03"},                        // ... only the first m
        {"h 'at' m", "7 at 8"},                          // quoted text does not count as a letter
        {"h x m", "7 x 3"},                              // any other letter does
        {"hhh", "077"},
        {"yyy y", "2024 24"},
        {"zz zzzz", "45 045"},
        {"'d' \"m\" 'unclosed", "d m unclosed"},
        {"'%s' %s 100% ДД", "%s %9 100% ДД"},  // only a quoted %s reaches the logger as %s
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, fields), c.text) << c.format;
}

TEST(FamilyDateFormat, SplitRoundsToTheMillisecondFirst) {
    struct Case {
        double value;
        TDateTimeFields fields;
    } cases[] = {
        {45000.0 + 10.0 / 24 - 1e-10, {2023, 3, 15, 10, 0, 0, 0}},
        {45000.0 - 0.4 / 86400000, {2023, 3, 15, 0, 0, 0, 0}},
        {45000.0 - 0.6 / 86400000, {2023, 3, 14, 23, 59, 59, 999}},
        {-1.25, {1899, 12, 28, 18, 0, 0, 0}},
        {-693593.0, {1, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto fields = orb::SplitDateTime(c.value);
        ASSERT_TRUE(fields) << c.value;
        const TDateTimeFields& f = *fields;
        const TDateTimeFields& e = c.fields;
        EXPECT_EQ(std::make_tuple(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.Millisecond),
                  std::make_tuple(e.Year, e.Month, e.Day, e.Hour, e.Minute, e.Second, e.Millisecond))
            << c.value;
    }
    EXPECT_FALSE(orb::SplitDateTime(-693594.0));
    EXPECT_FALSE(orb::SplitDateTime(2958466.0));
}

}  // namespace
