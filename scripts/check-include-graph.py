#!/usr/bin/env python3
"""Fails when a folder includes a folder above it.

The layers build upwards: platform, then link (and the pipes and the helper
library beside it), then lighting, then console. A header of an upper layer
seen by a lower one makes the lower library depend on the upper, and the
two can no longer be built, tested or understood apart.

Includes are bare names found through the include directories of each
target, so reading the #include lines would guess. This reads what the
compiler recorded instead: `ninja -t deps` lists, for every object built,
the source file and the real path of every header it read. Run it after a
build: ./check-include-graph.py <build folder> (NINJA names the ninja
program when it is not on the path); ctest runs it as "include_graph".
"""

import os
import subprocess
import sys

# What each folder may not see, by top-level folder of the source tree.
FORBIDDEN = {
    "platform": {"link", "console", "lighting", "pipes", "orbtools"},
    "link": {"console", "lighting", "orbtools"},
    "lighting": {"console", "orbtools"},
}


def top_folder(path, build_dir, source_dir):
    """The source tree's top-level folder a recorded path belongs to, or None.

    Files the build generates (moc output, resources) count for the folder
    whose build folder holds them."""
    full = os.path.normpath(os.path.join(build_dir, path))
    # The build folder first: it may lie inside the source tree.
    for root in (build_dir, source_dir):
        relative = os.path.relpath(full, root)
        if not relative.startswith(".."):
            return relative.split(os.sep)[0]
    return None


def recorded_objects(build_dir):
    """Yields (source, headers) for every object of the deps log."""
    deps = subprocess.run([os.environ.get("NINJA", "ninja"), "-C", build_dir, "-t", "deps"], check=True, capture_output=True,
                          text=True).stdout
    for record in deps.split("\n\n"):
        lines = [line.strip() for line in record.strip().splitlines()]
        if len(lines) < 2:
            continue
        yield lines[1], lines[2:]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check-include-graph.py <build folder>")
    build_dir = os.path.abspath(sys.argv[1])
    source_dir = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    checked = 0
    faults = set()
    for source, headers in recorded_objects(build_dir):
        # A record of a source moved or deleted since is no part of the build.
        if not os.path.exists(os.path.join(build_dir, source)):
            continue
        owner = top_folder(source, build_dir, source_dir)
        forbidden = FORBIDDEN.get(owner)
        checked += 1
        if not forbidden:
            continue
        for header in headers:
            seen = top_folder(header, build_dir, source_dir)
            if seen in forbidden:
                faults.add((os.path.normpath(os.path.join(build_dir, source)),
                            os.path.normpath(os.path.join(build_dir, header)), owner, seen))
    if checked == 0:
        sys.exit(f"{build_dir}: no compiled object recorded; build first")
    for source, header, owner, seen in sorted(faults):
        print(f"{os.path.relpath(source, source_dir)} includes {os.path.relpath(header, source_dir)}: "
              f"{owner}/ may not include {seen}/")
    if faults:
        sys.exit(1)
    print(f"include graph: {checked} objects, no folder includes one above it")


if __name__ == "__main__":
    main()
