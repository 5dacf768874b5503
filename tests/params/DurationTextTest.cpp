/*
 * Tests StrToDuration, DurationToStr and SignedDurationToStr on millisecond counts written as "сут
 * ч мин с мс" units separated by single blanks. The parse tables show that unreadable text reads
 * as 0 and that only overflow gives std::nullopt. A round-trip test checks that written text reads
 * back as the same value.
 */
#include "text/DurationText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct TParseCase {
    const char* text;
    // std::nullopt is expected only for overflow; text that does not read gives 0.
    std::optional<int64_t> expected;
};

class StrToDurationTest : public ::testing::TestWithParam<TParseCase> {};

TEST_P(StrToDurationTest, ReadsTheTotal) {
    const TParseCase& c = GetParam();
    EXPECT_EQ(StrToDuration(QString::fromUtf8(c.text)), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToDurationTest,
                         ::testing::Values(TParseCase{"5400000", 5400000}, TParseCase{"1 ч 30 мин", 5400000},
                                           TParseCase{"1 Ч 30 МИН", 5400000},  // Cyrillic capitals are lowered too
                                           TParseCase{"1 СУТ 1 Ч 1 МИН 1 С 1 МС", 90061001},
                                           TParseCase{"1ч 30мин", 0},         // no blank between number and unit
                                           TParseCase{"1 ч  30 мин", 0},      // two blanks make an empty unit
                                           TParseCase{"2 мин 1 мин", 60000},  // a repeated unit overwrites
                                           TParseCase{"5 мин 3", 300000},     // a trailing number is ignored
                                           TParseCase{"", 0}, TParseCase{"x мин", 0}, TParseCase{"1 час", 0},
                                           TParseCase{"-5 мин", 0}, TParseCase{"+5 мин", 0},
                                           TParseCase{"70000 мс", 70000},  // counts above 16 bits are taken in full
                                           TParseCase{"9223372036854775807", INT64_MAX},
                                           TParseCase{"9223372036854775808", std::nullopt},
                                           TParseCase{"106751991167301 сут", std::nullopt}));  // beyond 64 bits

struct TFormatCase {
    int64_t value;
    const char* text;
    const char* signedText;
};

class DurationToStrTest : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(DurationToStrTest, WritesUnitText) {
    const TFormatCase& c = GetParam();
    EXPECT_EQ(DurationToStr(c.value), QString::fromUtf8(c.text));
    EXPECT_EQ(SignedDurationToStr(c.value), QString::fromUtf8(c.signedText));
}

INSTANTIATE_TEST_SUITE_P(
    Values, DurationToStrTest,
    ::testing::Values(TFormatCase{0, "0 мс", "0 мс"}, TFormatCase{1, "1 мс", "1 мс"}, TFormatCase{1000, "1 с", "1 с"},
                      TFormatCase{5400000, "1 ч 30 мин", "1 ч 30 мин"}, TFormatCase{86400000, "1 сут", "1 сут"},
                      TFormatCase{90061001, "1 сут 1 ч 1 мин 1 с 1 мс", "1 сут 1 ч 1 мин 1 с 1 мс"},
                      TFormatCase{-1500, "1 с 500 мс", "-1 с 500 мс"}, TFormatCase{-46800000, "13 ч", "-13 ч"},
                      TFormatCase{86399999999, "999 сут 23 ч 59 мин 59 с 999 мс", "999 сут 23 ч 59 мин 59 с 999 мс"},
                      TFormatCase{INT64_MIN, "106751991167 сут 7 ч 12 мин 55 с 808 мс",
                                  "-106751991167 сут 7 ч 12 мин 55 с 808 мс"}));

TEST(DurationText, WrittenTextReadsBack) {
    // Written text reads back as the same value, including the largest value below 1000 days.
    for (int64_t value : {int64_t{0}, int64_t{1}, int64_t{59999}, int64_t{86399999999}, int64_t{123456789012}})
        EXPECT_EQ(StrToDuration(DurationToStr(value)), value);
}

}  // namespace
