#!/usr/bin/env python3
"""Fails when a folder includes a header it may not see.

The layers build upwards: platform and the pipes, then link, then lighting,
then console; the helper library stands beside them on the two small
libraries it shares with the program; the test tools stand above the
product, which never sees them. Inside console the rooms build upwards the
same way, from the plain pieces to the main window's wiring. Some folders
are also held to a part of Qt (QtCore only, or no widgets), and one GPL
library to the build tool that reads it. ARCHITECTURE.md ("Who may include
whom") says the same in words; RULES below is the one place it is checked.

A header seen where it may not be makes one library depend on another it
should not, and the two can no longer be built, tested or understood apart.

Includes are bare names found through the include directories of each
target, so reading the #include lines would guess. This reads what the
compiler recorded instead: `ninja -t deps` lists, for every object built,
the source file and the real path of every header it read. Run it after a
build:

    check-include-graph.py <build folder> [<source folder>]

(the source folder defaults to the tree this script lies in; NINJA names the
ninja program when it is not on the path). ctest runs it as "include_graph".
"""

import os
import re
import subprocess
import sys
from dataclasses import dataclass

PRODUCT = ("platform", "pipes", "link", "lighting", "console", "orbtools")
# Folders of the tests and their tools: the product never sees them.
TEST_SIDE = ("tools", "tests", "bench", "fuzz")
# Recorded Qt headers are named "Qt/<module>" here.
WIDGETS = ("Qt/QtGui", "Qt/QtWidgets")


@dataclass(frozen=True)
class Rule:
    """Sources under `owner` (unless under one of `unless`) may not see
    headers under any of `forbidden`, save those under one of `allowed`.
    Paths are folders or files of the source tree, "Qt/<module>" for Qt's
    headers, or absolute paths for other system headers; "" is everything."""
    owner: str
    forbidden: tuple
    allowed: tuple = ()
    unless: tuple = ()
    why: str = ""


# The console's rooms from the bottom up. A room may see the rooms of the
# tiers below its own; within a tier, only where the tier allows it.
CONSOLE_TIERS = (
    ("the plain pieces and the plug-in host", True,
     ("console/text", "console/validate", "console/import", "console/plugins")),
    ("the device-window base and the exporters", True, ("console/forms", "console/devices", "console/export")),
    ("the device windows", True,
     ("console/datetime", "console/events", "console/params", "console/trend", "console/discrete",
      "console/channels", "console/atcommand", "console/password", "console/service", "console/userware",
      "console/lighting")),
    ("the command machinery, the link's windows and the station dialogs", False,
     ("console/commands", "console/linkwindows", "console/stations")),
    ("the main window's wiring", False, ("console/mainwin", )),
    ("the program entry", False, ("console/app", )),
)


def console_room_rules():
    rules = []
    for level, (name, siblings_see_each_other, rooms) in enumerate(CONSOLE_TIERS):
        above = tuple(room for _, _, upper in CONSOLE_TIERS[level + 1:] for room in upper)
        for room in rooms:
            forbidden = above
            if not siblings_see_each_other:
                forbidden += tuple(other for other in rooms if other != room)
            if forbidden:
                rules.append(Rule(room, forbidden, why=f"{room} is one of {name}; it sees only the rooms below"))
    return rules


RULES = [
    # The layers.
    Rule("platform", ("pipes", "link", "lighting", "console", "orbtools") + TEST_SIDE,
         why="platform is the bottom layer"),
    Rule("pipes", ("platform", "link", "lighting", "console", "orbtools") + TEST_SIDE,
         why="the pipe library stands alone"),
    Rule("link", ("lighting", "console", "orbtools") + TEST_SIDE, why="link sees only platform and the pipes"),
    Rule("lighting", ("pipes", "console", "orbtools") + TEST_SIDE, why="lighting sees only link and platform"),
    Rule("console", ("orbtools", ) + TEST_SIDE, allowed=("orbtools/include", ),
         why="the program sees the helper library only through its public header"),
    Rule("orbtools", ("platform", "pipes", "link", "lighting", "console") + TEST_SIDE,
         allowed=("link/codec", "platform/text", "platform/zone"),
         why="the helper library shares only codec, platform_text and platform_zone with the program"),
    Rule("tools", ("tests", "bench", "fuzz"), why="the test tools do not see the tests"),
    # The small libraries the helper library links alone.
    Rule("link/codec", ("platform", "pipes", "link"), allowed=("link/codec", ),
         why="codec is linked by the helper library without the rest of link"),
    Rule("platform/text", ("platform", "pipes", "link"), allowed=("platform/text", ),
         why="platform_text is linked by the helper library without the rest of platform"),
    Rule("platform/zone", ("platform", "pipes", "link"), allowed=("platform/zone", ),
         why="platform_zone is linked by the helper library without the rest of platform"),
    # Parts of Qt.
    Rule("link/codec", ("Qt", ), allowed=("Qt/QtCore", ), why="codec uses QtCore only"),
    Rule("platform/text", ("Qt", ), allowed=("Qt/QtCore", ), why="platform_text uses QtCore only"),
    Rule("platform/zone", ("Qt", ), allowed=("Qt/QtCore", ), why="platform_zone uses QtCore only"),
    Rule("platform", WIDGETS, unless=("platform/widgets", ),
         why="platform/widgets holds the only widgets of the platform layers"),
    Rule("pipes", WIDGETS, why="the pipe library has no windows"),
    Rule("link", WIDGETS, why="link holds the logic of windows, never widgets"),
    Rule("lighting/core", WIDGETS, why="the lighting core has no widgets"),
    Rule("orbtools/core", WIDGETS, why="the helper library's core is plain C++ over QtCore"),
    Rule("console/mainwin/StartupLogic.cpp", WIDGETS, why="the start-up logic has no widgets"),
    # The GPL-3 library of the place list.
    Rule("", ("/usr/include/geonames", ), unless=("tools/places", ),
         why="only the build tool of the place list reads the GeoNames library"),
] + console_room_rules()


def under(path, folder):
    return folder == "" or path == folder or path.startswith(folder.rstrip("/") + "/")


def logical_path(path, build_dir, source_dir):
    """The name a recorded path goes by in RULES.

    Files the build generates (moc output, resources) count for the folder
    whose build folder holds them."""
    full = os.path.normpath(os.path.join(build_dir, path))
    # The build folder first: it may lie inside the source tree.
    for root in (build_dir, source_dir):
        relative = os.path.relpath(full, root)
        if not relative.startswith(".."):
            return relative.replace(os.sep, "/")
    qt = re.search(r"/qt6/(Qt\w+)/", full)
    if qt:
        return "Qt/" + qt.group(1)
    return full


def broken_rules(source, header):
    """The rules a source breaks by seeing a header."""
    for rule in RULES:
        if not under(source, rule.owner) or any(under(source, folder) for folder in rule.unless):
            continue
        if any(under(header, folder) for folder in rule.forbidden) and \
                not any(under(header, folder) for folder in rule.allowed):
            yield rule


def recorded_objects(build_dir):
    """Yields (source, headers) for every object of the deps log."""
    deps = subprocess.run([os.environ.get("NINJA", "ninja"), "-C", build_dir, "-t", "deps"], check=True,
                          capture_output=True, text=True).stdout
    for record in deps.split("\n\n"):
        lines = [line.strip() for line in record.strip().splitlines()]
        if len(lines) < 2:
            continue
        yield lines[1], lines[2:]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: check-include-graph.py <build folder> [<source folder>]")
    build_dir = os.path.abspath(sys.argv[1])
    default_source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    source_dir = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else default_source)
    checked = 0
    faults = set()
    for source, headers in recorded_objects(build_dir):
        # A record of a source moved or deleted since is no part of the build.
        if not os.path.exists(os.path.join(build_dir, source)):
            continue
        checked += 1
        owner = logical_path(source, build_dir, source_dir)
        for header in headers:
            seen = logical_path(header, build_dir, source_dir)
            for rule in broken_rules(owner, seen):
                faults.add((owner, seen, rule.why))
    if checked == 0:
        sys.exit(f"{build_dir}: no compiled object recorded; build first")
    for source, header, why in sorted(faults):
        print(f"{source} includes {header}: {why}")
    if faults:
        sys.exit(1)
    print(f"include graph: {checked} objects, every include where it may be")


if __name__ == "__main__":
    main()
