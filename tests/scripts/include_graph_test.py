#!/usr/bin/env python3
"""The include check over a small tree built with Ninja: clean, it passes;
with an include planted where it may not be, directly or through a header,
it fails and names the source, the header and the rule.

Each case builds its own tree in a temporary folder with a hand-written
build.ninja whose include directories make bare names resolve, as the real
build's do, so the check has to read what the compiler recorded.
NINJA and CXX name the programs when they are not "ninja" and "c++".
"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-include-graph.py")

# A clean tree: every include is one the rules allow, some through include
# directories of another library (bare names), some with their folder.
CLEAN = {
    "pipes/Pipe.h": "#pragma once\nint PipeSend();\n",
    "pipes/Pipe.cpp": '#include "Pipe.h"\nint PipeSend() { return 1; }\n',
    "link/codec/Codec.h": "#pragma once\n#include <QtCore/QString>\nint Crc();\n",
    "link/codec/Codec.cpp": '#include "Codec.h"\nint Crc() { return 2; }\n',
    "link/host/Host.h": '#pragma once\n#include "Pipe.h"\n#include "codec/Codec.h"\nint HostOpen();\n',
    "link/host/Host.cpp": '#include "host/Host.h"\nint HostOpen() { return PipeSend() + Crc(); }\n',
    "console/devices/Device.h": '#pragma once\n#include "host/Host.h"\nint Show();\n',
    "console/devices/Device.cpp": '#include "devices/Device.h"\nint Show() { return HostOpen(); }\n',
    "console/commands/Command.h": '#pragma once\n#include "devices/Device.h"\nint Run();\n',
    "console/commands/Command.cpp": '#include "commands/Command.h"\nint Run() { return Show(); }\n',
    "console/mainwin/Main.h": '#pragma once\n#include "commands/Command.h"\n',
    "console/mainwin/Main.cpp": '#include "mainwin/Main.h"\nint Start() { return Run(); }\n',
    "orbtools/core/Orb.cpp": '#include "codec/Codec.h"\nint Orb() { return Crc(); }\n',
}

# Stand-ins for Qt's headers, outside the source tree as the real ones are.
QT = {
    "qt6/QtCore/QString": "",
    "qt6/QtWidgets/QWidget": "",
}

BUILD_NINJA = """\
rule cxx
  command = {cxx} -MD -MF $out.d -I$src/console -I$src/link -I$src/link/codec -I$src/pipes -isystem $qt -c $in -o $out
  depfile = $out.d
  deps = gcc
"""

# (case, file, line added at its top, what the check must say; None: it passes)
CASES = [
    ("clean tree", None, None, None),
    ("pipes includes link through link's include folder", "pipes/Pipe.cpp", '#include "host/Host.h"',
     "pipes/Pipe.cpp includes link/host/Host.h: the pipe library stands alone"),
    ("commands includes the main window", "console/commands/Command.cpp", '#include "mainwin/Main.h"',
     "console/commands/Command.cpp includes console/mainwin/Main.h: console/commands is one of the command"),
    ("a header of commands brings the main window in", "console/commands/Command.h", '#include "mainwin/Main.h"',
     "console/commands/Command.cpp includes console/mainwin/Main.h: console/commands is one of the command"),
    ("the device-window base includes a command room", "console/devices/Device.h", '#include "commands/Command.h"',
     "console/devices/Device.cpp includes console/commands/Command.h: console/devices is one of the device"),
    ("codec uses a widget", "link/codec/Codec.cpp", "#include <QtWidgets/QWidget>",
     "link/codec/Codec.cpp includes Qt/QtWidgets: codec uses QtCore only"),
    ("the helper library includes link beyond codec", "orbtools/core/Orb.cpp", '#include "host/Host.h"',
     "orbtools/core/Orb.cpp includes link/host/Host.h: the helper library shares only"),
]


def write(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)


class IncludeGraph(unittest.TestCase):

    def check(self, plant_file, plant_line):
        with tempfile.TemporaryDirectory() as temp:
            source = os.path.join(temp, "src")
            build = os.path.join(temp, "build")
            qt = os.path.join(temp, "system", "qt6")
            files = dict(CLEAN)
            if plant_file:
                files[plant_file] = plant_line + "\n" + files[plant_file]
            write(source, files)
            write(os.path.join(temp, "system"), QT)
            sources = [name for name in files if name.endswith(".cpp")]
            ninja = BUILD_NINJA.format(cxx=os.environ.get("CXX", "c++"))
            ninja += f"src = {source}\nqt = {qt}\n"
            ninja += "".join(f"build {name[:-4]}.o: cxx $src/{name}\n" for name in sources)
            write(build, {"build.ninja": ninja})
            built = subprocess.run([os.environ.get("NINJA", "ninja"), "-C", build], capture_output=True, text=True,
                                   timeout=120)
            self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
            return subprocess.run([sys.executable, SCRIPT, build, source], capture_output=True, text=True,
                                  timeout=120)

    def test_planted_includes_fail_and_a_clean_tree_passes(self):
        for case, plant_file, plant_line, said in CASES:
            with self.subTest(case):
                result = self.check(plant_file, plant_line)
                if said is None:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertIn("7 objects, every include where it may be", result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(said, result.stdout)


if __name__ == "__main__":
    unittest.main()
