#!/usr/bin/env python3
"""Checks that no source file includes a header from a layer above its own,
and that no live file includes one of the routines that no run calls.

The folders of src/ stack in layers, bottom to top:

    platform                          unit table, record reader, formatted and
                                      binary writes, console, clock, stop, the
                                      constant 2*pi
    model                             one header per shared record
    numerics, input                   numerical helpers; the readers and their stops
    track, interaction, wind, results the physics
    result_reports, buffeting         routines that no run calls: the reports on
                                      stored result series, the buffeting path
    integration                       the stage loop and its schemes
    run                               the run's orchestrator and the program's entry

A file may include headers of its own folder and of the layers below it.
Folders of one layer include each other only where the physics asks for it:
each such include is listed in SAME_LAYER below, and any other one fails the
check as well, so that a new one is a decision, not a slip.

The routines that no run calls (UNREACHED below: the folders result_reports
and buffeting, and the reader of the buffeting path's parameter file in
input) are built into a library of their own, which the program does not
link; the record that only they use (model/buffeting_wind_data.h) goes with
them. They may include live files, but no live file, whatever its layer, may
include one of them: the program cannot come to depend on them.

    python3 scripts/check_layers.py [--root DIR]

prints one line per include that breaks the order and exits 1, or prints
nothing and exits 0.
"""

import argparse
import os
import re
import sys
from pathlib import Path

LAYERS = [
    ("platform",),
    ("model",),
    ("numerics", "input"),
    ("track", "interaction", "wind", "results"),
    ("result_reports", "buffeting"),
    ("integration",),
    ("run",),
]
LAYER_OF = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}

# Includes between two folders of one layer that the physics asks for:
# (including file, included file), both relative to src/.
SAME_LAYER = set()

# The routines that no run calls and the record that only they use: every
# file of these folders, and these files (relative to src/).
UNREACHED_FOLDERS = ("result_reports", "buffeting")
UNREACHED_FILES = ("input/buffeting_parameter_file.h", "input/buffeting_parameter_file.cpp",
                   "model/buffeting_wind_data.h")


def unreached(name):
    return name.split("/")[0] in UNREACHED_FOLDERS or name in UNREACHED_FILES


# Every include, quoted or in angle brackets. A quoted name is looked up as
# the compiler does: beside the including file first, then under src/ (the
# one include directory of the sources); a name in angle brackets under src/
# only. A name in angle brackets that names no file of src/ is a standard or
# system header and is not judged. "..", "." and repeated slashes are
# resolved before the file is judged, so that a path cannot pass by its first
# folder alone.
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)


def resolve(src, including, header, quoted):
    """The file under src/ that an include names, as a path relative to src/
    ("" when it names no file of src/), and whether it stays inside src/."""
    candidates = ([including.parent / header] if quoted else []) + [src / header]
    for candidate in candidates:
        path = Path(os.path.normpath(candidate))
        if path.is_file():
            try:
                return path.relative_to(src).as_posix(), True
            except ValueError:
                return path.as_posix(), False
    return "", True


def problems(src):
    src = Path(os.path.normpath(src.resolve()))
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        name = path.relative_to(src).as_posix()
        folder = name.split("/")[0] if "/" in name else ""
        if folder not in LAYER_OF:
            found.append("%s: a file outside the layered folders (%s)" % (name, ", ".join(LAYER_OF)))
            continue
        for match in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace")):
            quoted = match.group(1) is not None
            header = match.group(1) if quoted else match.group(2)
            shown = '"%s"' % header if quoted else "<%s>" % header
            target_file, inside = resolve(src, path, header, quoted)
            if not target_file:
                if quoted:
                    found.append("%s includes %s, which names no file under src/ and so is in no layered folder"
                                 % (name, shown))
                continue
            if not inside:
                found.append("%s includes %s, which is %s, outside src/ and so in no layered folder"
                             % (name, shown, target_file))
                continue
            target = target_file.split("/")[0] if "/" in target_file else ""
            named = shown if target_file == header else "%s (%s)" % (shown, target_file)
            if target not in LAYER_OF:
                found.append("%s includes %s, which is in no layered folder" % (name, named))
            elif LAYER_OF[target] > LAYER_OF[folder]:
                found.append("%s includes %s: %s lies above %s" % (name, named, target, folder))
            elif target != folder and LAYER_OF[target] == LAYER_OF[folder] and (name, target_file) not in SAME_LAYER:
                found.append("%s includes %s: %s and %s are one layer, and this include is not among the "
                             "listed ones (scripts/check_layers.py)" % (name, named, folder, target))
            elif unreached(target_file) and not unreached(name):
                found.append("%s includes %s, which belongs to the routines that no run calls: a live file must "
                             "not depend on it (scripts/check_layers.py)" % (name, named))
    return found


def main():
    parser = argparse.ArgumentParser(description="Checks that no source file includes from a layer above its own, "
                                                 "nor a live file one of the routines that no run calls.")
    parser.add_argument("--root", default=str(Path(__file__).resolve().parents[1]),
                        help="the top of the source tree (default: this script's tree)")
    args = parser.parse_args()
    src = Path(args.root) / "src"
    if not src.is_dir():
        print("check_layers: no folder %s" % src, file=sys.stderr)
        return 2
    found = problems(src)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
