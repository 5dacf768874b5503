#!/usr/bin/env python3
"""Writes an include-what-you-use mapping for the installed Qt 6.

Qt's public headers are forwarding headers: <QString> holds only
`#include "qstring.h"`. Without a mapping include-what-you-use asks for the
lower-case header that declares a name, which no code here includes. This
maps every such header, in quotes and in angle brackets, to the forwarding
headers that include it, read from the installed Qt, so the mapping always
fits the Qt the project builds with (Debian ships none for Qt 6).

    scripts/iwyu-qt-mapping.py [Qt include folder] > qt6.imp

The folder defaults to the one qmake6 (or Debian's usual path) names.
CONTRIBUTING.md says how the pass runs.
"""

import os
import re
import subprocess
import sys

FORWARD = re.compile(r'^#include "([^"/]+\.h)"\s*$')


def qt_include_folder():
    if len(sys.argv) > 1:
        return sys.argv[1]
    try:
        return subprocess.run(["qmake6", "-query", "QT_INSTALL_HEADERS"], check=True, capture_output=True,
                              text=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "/usr/include/x86_64-linux-gnu/qt6"


def forwarding_headers(root):
    """Yields (module, public name, private header) for every forwarding header."""
    for module in sorted(os.listdir(root)):
        folder = os.path.join(root, module)
        if not module.startswith("Qt") or not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not name.startswith("Q") or "." in name or not os.path.isfile(path):
                continue
            with open(path, encoding="utf-8", errors="replace") as file:
                lines = [line for line in file.read().splitlines() if line.strip()]
            if len(lines) == 1:
                match = FORWARD.match(lines[0])
                if match:
                    yield module, name, match.group(1)


def main():
    root = qt_include_folder()
    if not os.path.isdir(root):
        sys.exit(f"iwyu-qt-mapping: no Qt headers in {root}")
    # Where several names forward to one header, the one named like it
    # (<QString> for qstring.h) comes first: include-what-you-use offers the
    # first it finds when the file includes none of them yet.
    found = sorted(forwarding_headers(root), key=lambda entry: (entry[2], entry[1].lower() + ".h" != entry[2]))
    lines = []
    for module, public, private in found:
        for spelled in (f'\\"{private}\\"', f"<{private}>", f"<{module}/{private}>"):
            lines.append(f'  {{ include: ["{spelled}", "private", "<{public}>", "public"] }},')
    if not lines:
        sys.exit(f"iwyu-qt-mapping: no forwarding header in {root}")
    print("[")
    print("\n".join(lines))
    print("]")


if __name__ == "__main__":
    main()
