/* The time steps, tick timers and zone time: the record layouts as a C
 * compiler sees them, and the refusals (NULL, bytes that are no BCD, texts
 * that are not UTF-8) that leave every result as it was. The calendar
 * arithmetic itself is checked against a Python second implementation. */
#include "OrbCheck.h"

#include <math.h>
#include <stddef.h>

void CheckTimeSteps(void) {
    /* The offsets pin a packed layout: Count sits right after a single leading byte with no
       padding, and Fixed follows four bytes later. */
    CHECK(offsetof(TTimeDiscret, Count) == 1 && offsetof(TTimeDiscret, Fixed) == 5, "time step layout");
    CHECK(offsetof(TTickTimer, LastTick) == 4 && offsetof(TTickTimer, StartTick) == 8, "tick timer layout");

    const TTimeDiscret hour = {4, 1, 0};
    double d = 45000.5;
    /* Each refused call is one operand of &&, so evaluation stops at the first call that wrongly
       succeeds. */
    CHECK(!IncDiscret(NULL, &hour) && !IncDiscret(&d, NULL) && !CorrectDateForDiscret(&d, NULL, true),
          "NULL steps refused");
    CHECK(!IncMonth(NULL, 1) && !SetFirstDayOfYear(NULL) && !CorrectDateForDays(NULL, 2, false), "NULL dates refused");
    /* AddSeconds with 1e300 seconds pushes the date out of range, so the sum must come back as NaN
       rather than a huge finite number. */
    CHECK(isnan(DiscretToDateTime(NULL)) && isnan(CutTime(NAN)) && isnan(AddSeconds(1, 1e300)), "no date is NaN");
    CHECK(GetYear(-700000.0) == 0 && GetDay(INFINITY) == 0, "no date has no parts");

    /* A step past 31.12.9999 leaves D as it was. */
    d = 2958465.5; /* 31.12.9999 12:00 */
    const TTimeDiscret day = {3, 1, 0};
    /* The refused step must leave d at its old value, not a clamped or partly advanced one. */
    CHECK(!IncDiscret(&d, &day) && d == 2958465.5, "a step past 9999 is refused");
    CHECK(DecDiscret(&d, &day) && d == 2958464.5, "a step back from it is not");
    const TTimeDiscret none = {3, 0, 0};
    /* The 77 is a sentinel: a refused call must not write the count. */
    int32_t count = 77;
    CHECK(!DiscretsInInterval(&none, 1.0, 2.0, &count) && count == 77, "a count of 0 is refused");
    CHECK(!DiscretsInInterval(&day, 1.0, 2.0, NULL), "NULL count refused");

    int32_t value = 77;
    /* 0x5A has a low nibble that is no decimal digit, while 0x59 reads as 5 * 10 + 9 = 59. */
    CHECK(!BCDTOInt(0x5A, &value) && value == 77 && !BCDTOInt(0x59, NULL), "no BCD refused");
    CHECK(BCDTOInt(0x59, &value) && value == 59, "BCD 0x59");

    /* Byte 4 (0x1A) is no BCD, so any decode that reaches it fails. The first three bytes are all
       valid. */
    const uint8_t bytes[] = {0x13, 0x45, 0x00, 0x31, 0x1A, 0x24};
    uint16_t f[6] = {7, 7, 7, 7, 7, 7};
    CHECK(!EncodeSixBytesDateTime(bytes, 6, 0, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]), "month 1A refused");
    CHECK(!EncodeSixBytesDateTime(bytes, 6, -1, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]), "negative position");
    CHECK(f[0] == 7 && f[3] == 7 && f[5] == 7, "refused fields unchanged");
    /* With a length of 3, only bytes 0x13, 0x45 and 0x00 are read, and they land in f[3] to f[5]
       as 13, 45 and 0, while f[0] to f[2] keep the 7 fill. */
    CHECK(EncodeSixBytesDateTime(bytes, 3, 0, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) && f[3] == 13 && f[4] == 45 &&
              f[5] == 0 && f[0] == 7 && f[2] == 7,
          "three bytes write the time alone");
    d = 5.0;
    CHECK(!SixBytesToDateTime(bytes, 6, 0, 6, &d) && d == 5.0, "six bytes with no BCD refused");
    CHECK(!SixBytesToDateTime(bytes, 6, 0, -1, &d) && !SixBytesToDateTime(NULL, 6, 0, 6, &d), "bad lengths");
    /* A position of 9 lies past the six bytes, so nothing is read, and the call still succeeds
       with the zero date. */
    CHECK(SixBytesToDateTime(bytes, 6, 9, 6, &d) && d == 0.0, "past the end: nothing decoded, the zero date");

    /* The literal is split because \x takes every following hex digit, so "\xFF531" would be one
       escape and not the byte 0xFF followed by "531". */
    CHECK(!StringToDateTime("24\xFF"
                            "531",
                            &d) &&
              !StringToDateTime("240532", &d) && d == 0.0,
          "not UTF-8 or no date refused");
    CHECK(StringToDateTime(NULL, &d) && d == -1.0, "NULL is the empty text");
}

void CheckTickTimers(void) {
    TTickTimer* timer = CreateTickTimer();
    CHECK(timer != NULL && timer->Wraps == 0 && timer->LastTick == timer->StartTick, "a new timer");
    ThreadWaiting(20);
    const int64_t elapsed = GetTickTimerElapsedMilliSeconds(timer);
    CHECK(elapsed >= 20, "ThreadWaiting waited %lld ms", (long long)elapsed);
    /* Twenty milliseconds after creation, a limit of 0 has already passed and a limit of 3600 has
       not. */
    CHECK(ItIsTickTimerTimeout(timer, 0) && !ItIsTickTimerTimeout(timer, 3600), "timeouts");
    /* Twenty milliseconds as a fraction of a day: 20 / 86400000. */
    CHECK(GetTickTimerElapsedTime(timer) >= 20 / 86400000.0, "elapsed as a date-time");
    DestroyTickTimer(&timer);
    CHECK(timer == NULL, "destroyed timer pointer cleared");
    /* A second destroy through the cleared pointer, and one through a NULL address, must both
       return without touching memory. */
    DestroyTickTimer(&timer);
    DestroyTickTimer(NULL);
    CHECK(GetTickTimerElapsedMilliSeconds(NULL) == -1 && !ItIsTickTimerTimeout(NULL, 0) &&
              isnan(GetTickTimerElapsedTime(NULL)) && !InitializeTickTimer(NULL),
          "NULL timers refused");
    CHECK(GetSystemZone(NAN) == 0 && isnan(GetDatetimeByZone(0, 1, NAN)), "zone of no date");
}
