#!/usr/bin/python3
"""The time exports of liborbtools.so through ctypes, against a second
implementation written here with datetime, calendar and zoneinfo: every step,
alignment, count, length and decode export over a seeded grid of date-times
(month ends, 29 February, a millisecond before midnight, huge counts) and
the worked examples; the zone exports against the zone in TZ at every noon
and around every change of this year and the next.

    ORBTOOLS_LIBRARY=<liborbtools.so> time_oracles.py StepOracle ...
    TZ=<zone> ORBTOOLS_LIBRARY=<liborbtools.so> time_oracles.py ZoneOracle
"""
import calendar
import ctypes
import datetime
import math
import os
import random
import unittest
import zoneinfo

from orb_ctypes import P, declare, orb, text_of


class TTimeDiscret(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("Kind", ctypes.c_uint8), ("Count", ctypes.c_int32), ("Fixed", ctypes.c_uint8)]


c_double, c_int32, c_int64, c_uint8, c_uint16, c_bool, c_char_p = (
    ctypes.c_double, ctypes.c_int32, ctypes.c_int64, ctypes.c_uint8, ctypes.c_uint16, ctypes.c_bool, ctypes.c_char_p)
STEPPERS = {name: declare(name, c_bool, P(c_double), c_int32)
            for name in ("IncSeconds", "IncDay", "IncMinute", "IncMonth", "IncQuarter", "IncYear")}
DISCRET_STEPPERS = {name: declare(name, c_bool, P(c_double), P(TTimeDiscret)) for name in ("IncDiscret", "DecDiscret")}
ALIGNERS = {name: declare(name, c_bool, P(c_double), c_int32, c_bool)
            for name in ("CorrectDateForSeconds", "CorrectDateForMinutes", "CorrectDateForDays",
                         "CorrectDateForMonths", "CorrectDateForQuarters", "CorrectDateForYears")}
FIRST_DAYS = {name: declare(name, c_bool, P(c_double))
              for name in ("SetFirstDayOfMonth", "SetFirstDayOfPrevMonth", "SetFirstDayOfFirstMonthOfQuarter",
                           "SetFirstDayOfYear")}
PARTS = {name: declare(name, c_uint16, c_double)
         for name in ("GetYear", "GetMonth", "ExtractMonth", "GetQuarter", "GetDay")}
AddSeconds = declare("AddSeconds", c_double, c_int32, c_double)
CorrectDateForDiscret = declare("CorrectDateForDiscret", c_bool, P(c_double), P(TTimeDiscret), c_bool)
DiscretsInInterval = declare("DiscretsInInterval", c_bool, P(TTimeDiscret), c_double, c_double, P(c_int32))
DiscretToDateTime = declare("DiscretToDateTime", c_double, P(TTimeDiscret))
CutTime = declare("CutTime", c_double, c_double)
RoundDateTime = declare("RoundDateTime", c_double, c_double)
DateTimeToSeconds = declare("DateTimeToSeconds", c_int64, c_double)
QuarterForMonth = declare("QuarterForMonth", c_int32, c_int32)
DateIsCorrect = declare("DateIsCorrect", c_bool, c_uint16, c_uint16, c_uint16)
TimeIsCorrect = declare("TimeIsCorrect", c_bool, c_uint16, c_uint16, c_uint16, c_uint16)
BCDTOInt = declare("BCDTOInt", c_bool, c_uint8, P(c_int32))
EncodeSixBytesDateTime = declare("EncodeSixBytesDateTime", c_bool, ctypes.c_char_p, c_int32, c_int32,
                                 *[P(c_uint16)] * 6)
SixBytesToDateTime = declare("SixBytesToDateTime", c_bool, ctypes.c_char_p, c_int32, c_int32, c_int32, P(c_double))
StringToDateTime = declare("StringToDateTime", c_bool, c_char_p, P(c_double))
DateTimeToStrWithMilliSec = declare("DateTimeToStrWithMilliSec", c_int32, c_double, c_char_p, c_int32)
DatePeriodToText = declare("DatePeriodToText", c_int32, c_double, c_char_p, c_int32)
DateTimeToText = declare("DateTimeToText", c_int32, c_double, c_bool, c_char_p, c_int32)
GetSystemZone = declare("GetSystemZone", c_int32, c_double)
GetDatetimeByZone = declare("GetDatetimeByZone", c_double, c_int32, c_int32, c_double)

INT32_MIN, INT32_MAX = -2 ** 31, 2 ** 31 - 1
ZERO = datetime.datetime(1899, 12, 30)
MS = datetime.timedelta(milliseconds=1)
CENTURY = datetime.date.today().year // 100 * 100


# ---- The second implementation --------------------------------------------

def to_dt(d):
    """A date-time rounded to the millisecond (halves to even); None outside the years 1..9999."""
    try:
        return ZERO + datetime.timedelta(milliseconds=round(d * 86400000))
    except (OverflowError, ValueError):
        return None


def from_dt(dt):
    return ((dt - ZERO) // MS) / 86400000


def within(make):
    try:
        return make()
    except (OverflowError, ValueError):
        return None


def real_step(d, days):
    return to_dt(d + days) if to_dt(d) else None


def round_seconds(d):
    if not to_dt(d):
        return None
    hundredths = round(d * 8640000)
    seconds = abs(hundredths) // 100 * (1 if hundredths >= 0 else -1)
    return within(lambda: ZERO + datetime.timedelta(seconds=seconds))


def add_months(dt, n):
    year, month = divmod(dt.year * 12 + dt.month - 1 + n, 12)
    if not 1 <= year <= 9999:
        return None
    return dt.replace(year=year, month=month + 1, day=min(dt.day, calendar.monthrange(year, month + 1)[1]))


def step(d, kind, n):
    dt = to_dt(d)
    if dt is None:
        return None
    if kind in (0, 1, 2):
        return add_months(dt, {0: 12, 1: 3, 2: 1}[kind] * n)
    if kind == 3:
        return real_step(d, n)
    if kind in (4, 5):
        minutes = n * 60 if kind == 4 else n
        return round_seconds(d + minutes / 1440) if real_step(d, minutes / 1440) else None
    if kind == 6:
        return real_step(d, n / 86400)
    if kind == 8:
        return real_step(d, n / 86400000)
    return dt


def first_of_month_index(index):
    year, month = divmod(index, 12)
    return datetime.datetime(year, month + 1, 1) if 1 <= year <= 9999 else None


def from_ms(ms):
    return within(lambda: ZERO + ms * MS)


def align(d, unit, n, up):
    """Down to the grid of n units within the next larger one; with up, n more
    when anything was cut. Only the result need lie in the years 1..9999."""
    dt = to_dt(d)
    if dt is None or n == 0:
        return None
    ms = (dt - ZERO) // MS
    month_start = dt.replace(day=1, hour=0, minute=0, second=0, microsecond=0)
    if unit in ("second", "minute", "ms", "day"):
        if unit == "second":
            cut = dt.second % abs(n)
            base = ms - cut * 1000 - dt.microsecond // 1000
            step_ms = 1000
        elif unit == "minute":
            cut = dt.minute % abs(n)
            base = ms - cut * 60000 - dt.second * 1000 - dt.microsecond // 1000
            step_ms = 60000
        elif unit == "ms":
            cut = dt.microsecond // 1000 % abs(n)
            base = ms - cut
            step_ms = 1
        else:
            cut = dt.day % abs(n)
            base = (month_start - ZERO) // MS + (dt.day - cut - 1) * 86400000
            step_ms = 86400000
        return from_ms(base + (n * step_ms if up and base != ms else 0))
    if unit == "month":
        cut = dt.month % abs(n)
        index = dt.year * 12 + dt.month - 1 - cut
        period_start = month_start
    elif unit == "quarter":
        quarter = (dt.month - 1) // 3 + 1
        cut = quarter % abs(n)
        index = (dt.year * 4 + quarter - 1 - cut) * 3
        n *= 3
        period_start = month_start.replace(month=(quarter - 1) * 3 + 1)
    else:
        cut = dt.year % abs(n)
        index = (dt.year - cut) * 12
        n *= 12
        period_start = month_start.replace(month=1)
    return first_of_month_index(index + (n if up and (cut > 0 or dt != period_start) else 0))


def align_discret(d, kind, count, fixed, up):
    if kind == 7 and not fixed:
        return datetime.datetime(1900, 1, 1)
    if fixed or count == 0 or kind > 8:
        return to_dt(d)
    unit = {0: "year", 1: "quarter", 2: "month", 3: "day", 4: "minute", 5: "minute", 6: "second", 8: "ms"}[kind]
    return align(d, unit, count * 60 if kind == 4 else count, up)


def toward_zero(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def discrets(kind, count, d1, d2):
    a, b = to_dt(d1), to_dt(d2)
    if a is None or b is None or count == 0:
        return None
    if kind == 0:
        result = toward_zero(b.year - a.year, count)
    elif kind == 1:
        result = toward_zero((b.year - a.year) * 4 + (b.month - 1) // 3 - (a.month - 1) // 3, count)
    elif kind == 2:
        result = toward_zero((b.year - a.year) * 12 + b.month - a.month, count)
    else:
        unit = {3: 86400000, 4: 3600000, 5: 60000, 8: 1}.get(kind, 1000)
        result = toward_zero((b - a) // MS, unit * count)
    return result if INT32_MIN <= result <= INT32_MAX else None


def discret_length(kind, count):
    """The steps as written: from 1899-12-30, months carried, then days counted on month by month."""
    c = count & 0xFFFF
    year, month, day, hour, minute, second, ms = 1899, 12, 30, 0, 0, 0, 0
    if kind == 0:
        year += c
    elif kind == 1:
        month += 3 * c - 2
    elif kind == 2:
        month += c
    elif kind == 3:
        day += c
    elif kind == 4:
        hour = c
    elif kind == 5:
        minute = c
    elif kind == 8:
        ms = c
    else:
        second = c
    while month > 12:
        month, year = month - 12, year + 1
    while year <= 9999 and day > calendar.monthrange(year, month)[1]:
        day -= calendar.monthrange(year, month)[1]
        month += 1
        if month > 12:
            month, year = 1, year + 1
    if year > 9999:
        return None
    return datetime.datetime(year, month, day) + datetime.timedelta(hours=hour, minutes=minute, seconds=second,
                                                                   milliseconds=ms)


def bcd(b):
    return None if b >> 4 > 9 or b & 15 > 9 else (b >> 4) * 10 + (b & 15)


def six_bytes(data):
    """hour, minute, second, day, month, year of the bytes there are; None for a byte that is no BCD."""
    values = [bcd(b) for b in data[:6]]
    if None in values:
        return None
    if len(values) == 6:
        values[5] += CENTURY
    return values


def six_bytes_datetime(data):
    fields = six_bytes(data)
    if fields is None:
        return None
    hour, minute, second, day, month, year = fields + [0] * (6 - len(fields))
    result = ZERO
    if hour <= 23 and minute <= 59 and second <= 59:
        result += datetime.timedelta(hours=hour, minutes=minute, seconds=second)
    if 1 <= year <= 9999 and 1 <= month <= 12 and 1 <= day <= calendar.monthrange(year, month)[1]:
        result += datetime.datetime(year, month, day) - ZERO
    return result


def compact_text(text):
    if len(text) < 6:
        return -1.0
    digits = text[:12] if len(text) >= 12 else text[:6]
    if not all(c in "0123456789" for c in digits):
        return None
    numbers = [int(digits[i:i + 2]) for i in range(0, len(digits), 2)]
    try:
        return from_dt(datetime.datetime(CENTURY + numbers[0], numbers[1], numbers[2], *numbers[3:]))
    except ValueError:
        return None


GENITIVE = ["января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября",
            "ноября", "декабря"]


def noun(n):
    if n < 0 or 10 <= n % 100 <= 19:
        return "дней"
    return {1: "день", 2: "дня", 3: "дня", 4: "дня"}.get(n % 10, "дней")


def whole_days(dt):
    return toward_zero((dt - ZERO) // MS, 86400000)


def long_text(d, as_period):
    dt = to_dt(d)
    days = whole_days(dt)
    time = f"{dt.hour}:{dt.minute:02}:{dt.second:02}"
    if days <= 0:
        return time
    if as_period:
        return f"{days} {noun(days)} {time}"
    return f"{dt.day} {GENITIVE[dt.month - 1]} {dt.year:04} г. {time}"


# ---- Calling the library ---------------------------------------------------

def changed(function, d, *arguments):
    value = c_double(d)
    return to_dt(value.value) if function(ctypes.byref(value), *arguments) else None


def discret(kind, count, fixed=0):
    return TTimeDiscret(kind, count, fixed)


def grid(seed=20241231):
    """Date-times of the grid: month ends, 29 February, a millisecond before
    midnight, the first and last days of the range, and random ones."""
    rng = random.Random(seed)
    dates = []
    for year in (1, 1600, 1899, 1900, 2000, 2023, 2024, 2100, 9999):
        for month in (1, 2, 3, 6, 9, 11, 12):
            dates.append(datetime.datetime(year, month, calendar.monthrange(year, month)[1], 23, 59, 59, 999000))
            dates.append(datetime.datetime(year, month, 1))
    dates += [datetime.datetime(2024, 2, 29, 10, 47, 30), datetime.datetime(2000, 2, 29, 0, 0, 0, 1000)]
    for _ in range(300):
        dates.append(datetime.datetime(rng.randint(1, 9999), rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23),
                                       rng.randint(0, 59), rng.randint(0, 59), rng.randint(0, 999) * 1000))
    return [from_dt(dt) for dt in dates]


COUNTS = [0, 1, 2, 3, 5, 7, 12, 15, 59, 61, -1, -2, -13, 100000, 10 ** 9, INT32_MAX, INT32_MIN, -INT32_MAX]


class StepOracle(unittest.TestCase):
    def test_steps(self):
        rng = random.Random(7)
        for d in grid():
            for n in rng.sample(COUNTS, 6):
                with self.subTest(d=d, n=n):
                    self.assertEqual(changed(STEPPERS["IncDay"], d, n), step(d, 3, n))
                    self.assertEqual(changed(STEPPERS["IncSeconds"], d, n), step(d, 6, n))
                    self.assertEqual(changed(STEPPERS["IncMinute"], d, n), step(d, 5, n))
                    self.assertEqual(changed(STEPPERS["IncMonth"], d, n), step(d, 2, n))
                    self.assertEqual(changed(STEPPERS["IncQuarter"], d, n), step(d, 1, n))
                    self.assertEqual(changed(STEPPERS["IncYear"], d, n), step(d, 0, n))
                    expected = step(d, 6, n)
                    self.assertEqual(to_dt(AddSeconds(n, d)) if not math.isnan(AddSeconds(n, d)) else None, expected)

    def test_discret_steps(self):
        rng = random.Random(8)
        for d in grid():
            for kind in range(10):
                count = rng.choice(COUNTS)
                for back in (False, True):
                    with self.subTest(d=d, kind=kind, count=count, back=back):
                        function = DISCRET_STEPPERS["DecDiscret" if back else "IncDiscret"]
                        got = changed(function, d, ctypes.byref(discret(kind, count)))
                        self.assertEqual(got, step(d, kind, -count if back else count))

    def test_alignments(self):
        rng = random.Random(9)
        units = [("CorrectDateForSeconds", "second"), ("CorrectDateForMinutes", "minute"),
                 ("CorrectDateForDays", "day"), ("CorrectDateForMonths", "month"),
                 ("CorrectDateForQuarters", "quarter"), ("CorrectDateForYears", "year")]
        for d in grid():
            for name, unit in units:
                n = rng.choice(COUNTS)
                for up in (False, True):
                    with self.subTest(d=d, unit=unit, n=n, up=up):
                        self.assertEqual(changed(ALIGNERS[name], d, n, up), align(d, unit, n, up))

    def test_discret_alignment(self):
        rng = random.Random(10)
        for d in grid():
            for kind in range(10):
                count, fixed, up = rng.choice(COUNTS), rng.random() < 0.2, rng.random() < 0.5
                with self.subTest(d=d, kind=kind, count=count, fixed=fixed, up=up):
                    got = changed(CorrectDateForDiscret, d, ctypes.byref(discret(kind, count, fixed)), up)
                    self.assertEqual(got, align_discret(d, kind, count, fixed, up))

    def test_counts_in_intervals(self):
        rng = random.Random(11)
        dates = grid()
        for _ in range(3000):
            kind, count = rng.randrange(10), rng.choice(COUNTS[:12])
            d1, d2 = rng.choice(dates), rng.choice(dates)
            if rng.random() < 0.3:
                d2 = d1 + rng.choice([1 / 24, 1, 1 / 1440, 1 / 86400, 1e-8, -1 / 24, 30])
            with self.subTest(kind=kind, count=count, d1=d1, d2=d2):
                result = c_int32(-777)
                ok = DiscretsInInterval(ctypes.byref(discret(kind, count)), d1, d2, ctypes.byref(result))
                self.assertEqual(result.value if ok else None, discrets(kind, count, d1, d2))
                if not ok:
                    self.assertEqual(result.value, -777)

    def test_step_lengths(self):
        for kind in range(10):
            for count in (0, 1, 2, 5, 12, 13, 24, 59, 365, 8100, 8101, 65535, 65536 + 2, -1):
                with self.subTest(kind=kind, count=count):
                    got = DiscretToDateTime(ctypes.byref(discret(kind, count)))
                    self.assertEqual(None if math.isnan(got) else to_dt(got), discret_length(kind, count))

    def test_parts_and_grid_points(self):
        for d in grid() + [-700000.0, 3e6, float("nan"), float("inf")]:
            dt = to_dt(d) if math.isfinite(d) else None
            with self.subTest(d=d):
                self.assertEqual(PARTS["GetYear"](d), dt.year if dt else 0)
                self.assertEqual(PARTS["GetMonth"](d), dt.month if dt else 0)
                self.assertEqual(PARTS["ExtractMonth"](d), dt.month if dt else 0)
                self.assertEqual(PARTS["GetQuarter"](d), (dt.month - 1) // 3 + 1 if dt else 0)
                self.assertEqual(PARTS["GetDay"](d), dt.day if dt else 0)
                first = dt and dt.replace(day=1, hour=0, minute=0, second=0, microsecond=0)
                self.assertEqual(changed(FIRST_DAYS["SetFirstDayOfMonth"], d), first)
                self.assertEqual(changed(FIRST_DAYS["SetFirstDayOfPrevMonth"], d),
                                 dt and add_months(first, -1))
                self.assertEqual(changed(FIRST_DAYS["SetFirstDayOfFirstMonthOfQuarter"], d),
                                 dt and first.replace(month=(dt.month - 1) // 3 * 3 + 1))
                self.assertEqual(changed(FIRST_DAYS["SetFirstDayOfYear"], d), dt and first.replace(month=1))
                self.assertEqual(DateTimeToSeconds(d), round(d * 86400) if dt else -2 ** 63)
                rounded = RoundDateTime(d)
                self.assertEqual(None if math.isnan(rounded) else to_dt(rounded), round_seconds(d) if dt else None)
                cut = CutTime(d)
                self.assertEqual(None if math.isnan(cut) else cut, float(math.trunc(d)) if dt else None)

    def test_validity(self):
        for year, month, day in [(2024, 2, 29), (2023, 2, 29), (1900, 2, 29), (2000, 2, 29), (0, 1, 1), (9999, 12, 31),
                                 (10000, 1, 1), (2024, 13, 1), (2024, 4, 31), (2024, 4, 0), (65535, 65535, 65535)]:
            with self.subTest(date=(year, month, day)):
                valid = within(lambda: datetime.date(year, month, day)) is not None
                self.assertEqual(DateIsCorrect(year, month, day), valid)
        for fields in [(23, 59, 59, 999), (24, 0, 0, 0), (0, 60, 0, 0), (0, 0, 60, 0), (0, 0, 0, 1000), (0, 0, 0, 0)]:
            with self.subTest(time=fields):
                self.assertEqual(TimeIsCorrect(*fields), within(lambda: datetime.time(*fields[:3], fields[3] * 1000))
                                 is not None)
        for m in (INT32_MIN, -3, -2, 0, 1, 3, 4, 12, 13, INT32_MAX):
            self.assertEqual(QuarterForMonth(m), toward_zero(m - 1, 3) + 1)

    def test_six_bytes_and_bcd(self):
        rng = random.Random(12)
        for b in range(256):
            value = c_int32(-1)
            ok = BCDTOInt(b, ctypes.byref(value))
            self.assertEqual(value.value if ok else None, bcd(b))
        samples = [bytes([0x13, 0x45, 0x00, 0x31, 0x12, 0x24]), bytes([0x13, 0x45, 0x00]),
                   bytes([0x13, 0x45, 0x00, 0x29, 0x02, 0x23]), bytes([0x24, 0x00, 0x00, 0x31, 0x04, 0x24]),
                   bytes([0x13, 0x4A, 0x00]), b"", bytes([0x99] * 6), bytes([0x23, 0x59, 0x59, 0x01, 0x01, 0x00])]
        for _ in range(500):
            samples.append(bytes(rng.choice([rng.randrange(256), int(str(rng.randrange(100)), 16)])
                                 for _ in range(rng.randrange(9))))
        for data in samples:
            for pos in (0, 1, 2):
                with self.subTest(data=data.hex(), pos=pos):
                    value = c_double(-5.0)
                    ok = SixBytesToDateTime(data, len(data), pos, 6, ctypes.byref(value))
                    self.assertEqual(to_dt(value.value) if ok else None, six_bytes_datetime(data[pos:pos + 6]))
                    fields = [c_uint16(7) for _ in range(6)]
                    ok = EncodeSixBytesDateTime(data, len(data), pos, *[ctypes.byref(f) for f in fields])
                    day, month, year, hour, minute, second = (f.value for f in fields)
                    expected = six_bytes(data[pos:pos + 6])
                    if expected is None:
                        self.assertFalse(ok)
                        self.assertEqual([f.value for f in fields], [7] * 6)
                    else:
                        expected += [7] * (6 - len(expected))
                        self.assertEqual([hour, minute, second, day, month, year], expected)

    def test_compact_texts(self):
        rng = random.Random(13)
        samples = ["2405", "240531", "240531134500", "24053113", "2405311345", "240531134500xyz", "240231",
                   "000229", "010229", "991231235959", "240531246000", "24 531", "", "24053Ж", "240531134560"]
        for _ in range(500):
            samples.append("".join(rng.choice("0123456789" * 4 + "x ") for _ in range(rng.randrange(14))))
        for text in samples:
            with self.subTest(text=text):
                value = c_double(-5.0)
                ok = StringToDateTime(text.encode("utf-8"), ctypes.byref(value))
                expected = compact_text(text)
                self.assertEqual(ok, expected is not None)
                if ok:
                    self.assertEqual(to_dt(value.value), to_dt(expected))
                else:
                    self.assertEqual(value.value, -5.0)

    def test_texts(self):
        for d in grid() + [0.5, 2.5, 0.0, 1.0 - 1e-12, -0.25, 45657.572916666664]:
            with self.subTest(d=d):
                dt = to_dt(d)
                self.assertEqual(text_of(DateTimeToStrWithMilliSec, d),
                                 f"{dt.hour:02}:{dt.minute:02}:{dt.second:02}.{dt.microsecond // 1000:03}")
                days = whole_days(dt)
                self.assertEqual(text_of(DatePeriodToText, d), f"{days} {noun(days)}")
                for as_period in (False, True):
                    self.assertEqual(text_of(DateTimeToText, d, as_period), long_text(d, as_period))
        for d in (-700000.0, 3e6, float("nan")):
            self.assertIsNone(text_of(DateTimeToText, d, True))


def six(data):
    value = c_double()
    return to_dt(value.value) if SixBytesToDateTime(data, len(data), 0, 6, ctypes.byref(value)) else None


class WorkedExamples(unittest.TestCase):
    """The family's own examples, row by row."""

    def test_examples(self):
        at = lambda *fields: from_dt(datetime.datetime(*fields))
        ms = lambda *fields: from_dt(datetime.datetime(*fields[:6], fields[6] * 1000))
        rows = [
            ("IncMonth", lambda: changed(STEPPERS["IncMonth"], at(2024, 1, 31, 13, 45), 1), (2024, 2, 29, 13, 45)),
            ("IncYear", lambda: changed(STEPPERS["IncYear"], at(2024, 2, 29), 1), (2025, 2, 28)),
            ("IncMinute .996", lambda: changed(STEPPERS["IncMinute"], ms(2024, 5, 1, 10, 0, 0, 996), 0),
             (2024, 5, 1, 10, 0, 1)),
            ("IncMinute .994", lambda: changed(STEPPERS["IncMinute"], ms(2024, 5, 1, 10, 0, 0, 994), 0),
             (2024, 5, 1, 10, 0, 0)),
            ("minutes 15", lambda: changed(ALIGNERS["CorrectDateForMinutes"], at(2024, 5, 1, 10, 47, 30), 15, False),
             (2024, 5, 1, 10, 45)),
            ("minutes 15 up", lambda: changed(ALIGNERS["CorrectDateForMinutes"], at(2024, 5, 1, 10, 47, 30), 15, True),
             (2024, 5, 1, 11, 0)),
            ("minutes on grid up", lambda: changed(ALIGNERS["CorrectDateForMinutes"], at(2024, 5, 1, 10, 45), 15, True),
             (2024, 5, 1, 10, 45)),
            ("days 2 of 1 March", lambda: changed(ALIGNERS["CorrectDateForDays"], at(2024, 3, 1), 2, False),
             (2024, 2, 29)),
            ("months 3 up", lambda: changed(ALIGNERS["CorrectDateForMonths"], at(2024, 1, 15), 3, True), (2024, 3, 1)),
            ("fixed kind 7", lambda: changed(CorrectDateForDiscret, at(2024, 1, 15), ctypes.byref(discret(7, 1, 1)),
                                             False), (2024, 1, 15)),
            ("kind 7", lambda: changed(CorrectDateForDiscret, at(2024, 1, 15), ctypes.byref(discret(7, 1)), False),
             (1900, 1, 1)),
            ("six bytes", lambda: six(bytes([0x13, 0x45, 0, 0x31, 0x12, 0x24])), (CENTURY + 24, 12, 31, 13, 45)),
            ("three bytes", lambda: six(bytes([0x13, 0x45, 0])), (1899, 12, 30, 13, 45)),
        ]
        for name, call, fields in rows:
            with self.subTest(name):
                self.assertEqual(call(), datetime.datetime(*fields))
        counts = [(2, 1, at(2024, 1, 31), at(2024, 2, 1), 1), (3, 1, at(2024, 5, 1, 10), at(2024, 5, 2, 9), 0),
                  (4, 1, at(2024, 5, 1, 10), at(2024, 5, 1, 11), 1)]
        for kind, count, d1, d2, expected in counts:
            result = c_int32()
            self.assertTrue(DiscretsInInterval(ctypes.byref(discret(kind, count)), d1, d2, ctypes.byref(result)))
            self.assertEqual(result.value, expected)
        self.assertFalse(DiscretsInInterval(ctypes.byref(discret(3, 0)), 1.0, 2.0, ctypes.byref(result)))
        lengths = [(3, 5, 5.0), (2, 1, 31.0), (2, 2, 62.0), (1, 1, 31.0), (2, 12, 365.0)]
        for kind, count, expected in lengths:
            self.assertEqual(DiscretToDateTime(ctypes.byref(discret(kind, count))), expected)
        self.assertEqual(QuarterForMonth(12), 4)
        self.assertEqual([PARTS["GetQuarter"](at(2024, m, 1)) for m in range(1, 13)], [1] * 3 + [2] * 3 + [3] * 3 + [4] * 3)
        self.assertEqual(text_of(DateTimeToText, 0.5, False), "12:00:00")
        self.assertEqual(text_of(DateTimeToText, 2.5, True), "2 дня 12:00:00")
        self.assertEqual(text_of(DateTimeToText, at(2024, 12, 31, 13, 45), False), "31 декабря 2024 г. 13:45:00")
        value = c_double()
        self.assertTrue(StringToDateTime(b"2405", ctypes.byref(value)))
        self.assertEqual(value.value, -1.0)
        for text, expected in [(b"240531", (CENTURY + 24, 5, 31)), (b"240531134500", (CENTURY + 24, 5, 31, 13, 45)),
                               (b"24053113", (CENTURY + 24, 5, 31))]:
            self.assertTrue(StringToDateTime(text, ctypes.byref(value)))
            self.assertEqual(to_dt(value.value), datetime.datetime(*expected))


class ZoneOracle(unittest.TestCase):
    """The zone in TZ (universal time for a TZ naming no zone), this year and the next."""

    def setUp(self):
        try:
            self.zone = zoneinfo.ZoneInfo(os.environ.get("TZ", "UTC"))
        except (zoneinfo.ZoneInfoNotFoundError, ValueError):
            self.zone = datetime.timezone.utc
        self.year = datetime.datetime.now(self.zone).year

    def offset(self, local):
        return local.replace(tzinfo=self.zone).utcoffset()

    def standard(self, year):
        return min(self.offset(datetime.datetime(year, 1, 1)), self.offset(datetime.datetime(year, 7, 1)))

    def daylight(self, local):
        """Daylight by the wall clock alone: a time that occurs twice counts as its first occurrence."""
        return 1 if self.offset(local.replace(fold=0)) > self.standard(local.year) else 0

    def changes(self, year):
        """The UTC instants of the year where the offset changes, to the minute."""
        utc = datetime.timezone.utc
        instant = datetime.datetime(year, 1, 1, tzinfo=utc)
        found = []
        while instant.year == year:
            later = instant + datetime.timedelta(hours=1)
            if instant.astimezone(self.zone).utcoffset() != later.astimezone(self.zone).utcoffset():
                minute = instant
                while minute.astimezone(self.zone).utcoffset() == instant.astimezone(self.zone).utcoffset():
                    minute += datetime.timedelta(minutes=1)
                found.append(minute)
            instant = later
        return found

    def test_noons(self):
        for year in (self.year, self.year + 1):
            day = datetime.datetime(year, 1, 1, 12)
            while day.year == year:
                with self.subTest(day=day):
                    self.assertEqual(GetSystemZone(from_dt(day)), self.daylight(day))
                day += datetime.timedelta(days=1)

    def test_around_changes(self):
        checked = 0
        for year in (self.year, self.year + 1):
            for change in self.changes(year):
                for shift in (-3600, -1800, -1, 0, 1, 1800, 3600, 5400):
                    local = (change + datetime.timedelta(seconds=shift)).astimezone(self.zone).replace(tzinfo=None)
                    with self.subTest(change=change, shift=shift, local=local):
                        self.assertEqual(GetSystemZone(from_dt(local)), self.daylight(local))
                        checked += 1
        has_daylight = self.standard(self.year) != max(self.offset(datetime.datetime(self.year, 1, 1)),
                                                       self.offset(datetime.datetime(self.year, 7, 1)))
        self.assertEqual(checked > 0, has_daylight)

    def test_moving_between_standard_and_daylight_time(self):
        for year in (self.year, self.year + 1):
            ahead = max(self.offset(datetime.datetime(year, 1, 1)), self.offset(datetime.datetime(year, 7, 1))) - \
                self.standard(year)
            day = datetime.datetime(year, 1, 1, 12, 0, 0, 700000)
            while day.year == year:
                with self.subTest(day=day):
                    whole = day.replace(microsecond=0)
                    if ahead:
                        # A daylight wall clock read in standard time is `ahead` earlier.
                        self.assertEqual(to_dt(GetDatetimeByZone(0, 1, from_dt(day))), whole - ahead)
                        self.assertEqual(to_dt(GetDatetimeByZone(1, 0, from_dt(day))), whole + ahead)
                        self.assertEqual(to_dt(GetDatetimeByZone(1, 1, from_dt(day))), whole)
                        if self.daylight(day):
                            standard_reading = (day.replace(tzinfo=self.zone).astimezone(datetime.timezone.utc) +
                                                self.standard(year)).replace(tzinfo=None, microsecond=0)
                            self.assertEqual(to_dt(GetDatetimeByZone(1, 0, from_dt(standard_reading))), whole)
                    else:
                        for zones in ((0, 1), (1, 0), (1, 1)):
                            self.assertEqual(GetDatetimeByZone(*zones, from_dt(day)), from_dt(day))
                day += datetime.timedelta(days=7)


if __name__ == "__main__":
    unittest.main()
