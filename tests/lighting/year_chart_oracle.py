#!/usr/bin/python3
"""An independent reading of the year chart and the burn-hour totals.

Reads a schedule as the payload of a schedule write (372 day records: month,
day, point count, two bytes a point) in hex from a file and prints:

    totals <burning> <100%> <66%> <33%>       minutes
    label1 <text>
    label43 <text>
    column <x> <from>-<to>:<r>,<g>,<b> ...     the coloured runs, top down

Given --ppm <file>, it also reads the chart image and compares the inside of
every run with it, away from the silver lines and the texts, and exits 1 on
the first pixel that differs.

Written from the description of the chart alone: the state in force is the
one of the last point passed; January 1st starts with the state of the last
point of the last day that has points; days are drawn in list order, each
point's line in the state before it; totals are signed minutes; div and mod
truncate toward zero.
"""

import sys
from fractions import Fraction

MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
LEVEL0 = [(130, 190, 100), (240, 160, 150), (250, 100, 70), (250, 60, 100)]
BOTTOM = 288


def colour(on, level):
    return tuple(c - 20 * level for c in LEVEL0[on])


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def tmod(a, b):
    return a - b * tdiv(a, b)


def hours(minutes):
    return "%dч. %dм." % (tdiv(minutes, 60), tmod(minutes, 60))


def read_days(hex_text):
    data = bytes.fromhex("".join(hex_text.split()))
    days = {}
    at = 0
    while at + 3 <= len(data):
        month, day, count = data[at], data[at + 1], data[at + 2]
        at += 3
        points = [(data[at + 2 * i], data[at + 2 * i + 1]) for i in range(count)]
        at += 2 * count
        days[month * 31 + day - 1] = points
    return days


def state_of(point):
    first, second = point
    return (bin(first & 0xE0).count("1"), second >> 6)


def walk(days):
    totals = {"burn": 0, 3: 0, 2: 0, 1: 0}
    state = (0, 0)
    for slot in range(371, -1, -1):
        if days.get(slot):
            state = state_of(days[slot][-1])
            break

    def add(state, minutes):
        if state[0] > 0:
            totals["burn"] += minutes
            totals[state[0]] += minutes

    columns = []
    for month in range(12):
        for day in range(1, MONTH_DAYS[month] + 1):
            pixels = [None] * (BOTTOM + 1)

            def paint(y0, y1, st):
                for y in range(min(y0, y1), max(y0, y1) + 1):
                    pixels[y] = colour(*st)

            pen, prev = 0, 0
            for point in days.get(month * 31 + day - 1, []):
                hour, minute = point[0] & 0x1F, point[1] & 0x3F
                t = hour * 60 + minute
                y = hour * 12 + minute // 5
                add(state, t - prev)
                prev = t
                paint(pen, y, state)
                pen = y
                state = state_of(point)
            add(state, 1440 - prev)
            paint(pen, BOTTOM, state)
            columns.append(pixels)
    return totals, columns


def runs(pixels):
    found, start = [], 0
    for y in range(1, len(pixels) + 1):
        if y == len(pixels) or pixels[y] != pixels[start]:
            found.append((start, y - 1, pixels[start]))
            start = y
    return found


def labels(totals):
    label1 = "Время работы : "
    for name, key in (("100%", 3), ("66%", 2), ("33%", 1)):
        if totals[key] > 0:
            label1 += "(%s: %s)" % (name, hours(totals[key]))
    equivalent = round(Fraction(totals[1], 3)) + round(Fraction(2 * totals[2], 3)) + totals[3]
    label43 = "Всего : %s | Эквивалентно 100%% нагрузке : %s" % (hours(totals["burn"]), hours(equivalent))
    return label1, label43


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not a binary 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:]
    return width, lambda x, y: tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])


def compare(path, days, columns):
    width, pixel = read_ppm(path)
    month_starts, x = set(), 0
    for length in MONTH_DAYS:
        month_starts.add(x)
        x += length
    last_day = days.get(371, [])
    last_y = (last_day[-1][0] & 0x1F) * 12 + (last_day[-1][1] & 0x3F) // 5 if last_day else 0
    compared = 0
    for x, pixels in enumerate(columns):
        if x in month_starts:
            continue
        for start, end, want in runs(pixels):
            for y in range(start + 1, end):
                if y % 12 == 0 or (x == len(columns) - 1 and y >= last_y):
                    continue
                got = pixel(x, y)
                if got != want:
                    print("pixel %d,%d is %s, not %s" % (x, y, got, want))
                    return False
                compared += 1
    print("image %d pixels" % compared)
    return True


def main():
    args = sys.argv[1:]
    ppm = None
    if "--ppm" in args:
        ppm = args[args.index("--ppm") + 1]
    days = read_days(open(args[0]).read())
    totals, columns = walk(days)
    print("totals %d %d %d %d" % (totals["burn"], totals[3], totals[2], totals[1]))
    label1, label43 = labels(totals)
    print("label1 " + label1)
    print("label43 " + label43)
    for x, pixels in enumerate(columns):
        print("column %d %s" % (x, " ".join("%d-%d:%d,%d,%d" % (s, e, *c) for s, e, c in runs(pixels))))
    if ppm and not compare(ppm, days, columns):
        sys.exit(1)


main()
