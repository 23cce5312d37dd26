#!/usr/bin/env python3
"""The layer check on a scratch tree: includes down the layers and within a
folder pass; one that runs upward, one between two folders of one layer that
is not listed, a file outside the layered folders, and a live file that
includes one of the routines no run calls or their record (even from a layer
above them, or from the folder of the parameter file reader) fail, each named in one line,
whether the include is quoted or in angle brackets and whatever path leads to
the file. And the tree itself passes."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts/check_layers.py"


def check(root):
    return subprocess.run([sys.executable, str(SCRIPT), "--root", str(root)], capture_output=True, text=True)


class Layers(unittest.TestCase):
    def test_the_tree_stacks_one_way(self):
        r = check(ROOT)
        self.assertEqual((r.returncode, r.stdout), (0, ""))

    def test_each_include_that_breaks_the_order_is_named(self):
        # Headers of each layer, and a file that includes down the layers, from
        # its own folder by a bare name, and standard headers.
        headers = {h: "#pragma once\n" for h in ("track/a.h", "input/b.h", "platform/c.h", "model/d.h",
                                                  "integration/stage_loop.h", "buffeting/e.h",
                                                  "result_reports/f.h", "input/buffeting_parameter_file.h",
                                                  "model/buffeting_wind_data.h")}
        down = {**headers,
                "track/a.cpp": '#include "track/a.h"\n#include "input/b.h"\n#include <platform/c.h>\n'
                               '#include "a.h"\n#include "../model/d.h"\n#include <vector>\n',
                # The routines that no run calls include live files, the
                # parameter file reader among them, and each other's.
                "buffeting/e.cpp": '#include "buffeting/e.h"\n#include "track/a.h"\n'
                                   '#include "input/buffeting_parameter_file.h"\n',
                "input/buffeting_parameter_file.cpp": '#include "input/buffeting_parameter_file.h"\n'
                                                      '#include "input/b.h"\n#include "model/buffeting_wind_data.h"\n',
                "result_reports/f.cpp": '#include "f.h"\n#include <track/a.h>\n'}
        # (files, exit status, words of the line)
        cases = [
            (down, 0, None),
            ({"input/b.cpp": '#include "track/a.h"\n'}, 1, "track lies above input"),
            ({"platform/c.cpp": '#  include "model/d.h"\n'}, 1, "model lies above platform"),
            ({"wind/e.cpp": '#include "track/a.h"\n'}, 1, "wind and track are one layer"),
            ({"f.cpp": "int f();\n"}, 1, "outside the layered folders"),
            ({"run/g.cpp": '#include "h.h"\n'}, 1, "in no layered folder"),
            # The same upward include, by every path the compiler resolves.
            ({"track/h.cpp": '#include <integration/stage_loop.h>\n'}, 1, "integration lies above track"),
            ({"track/h.cpp": '#include "track/../integration/stage_loop.h"\n'}, 1,
             "(integration/stage_loop.h): integration lies above track"),
            ({"track/h.cpp": '#include "../integration/stage_loop.h"\n'}, 1, "integration lies above track"),
            ({"track/h.cpp": '#include ".//track/./../integration//stage_loop.h"\n'}, 1,
             "integration lies above track"),
            ({"track/h.cpp": '#include "../../outside.h"\n', "../outside.h": "\n"}, 1, "outside src/"),
            # A live file includes a routine that no run calls: from the layer
            # above them, from the run, from beside the parameter file reader.
            ({"integration/g.cpp": '#include "buffeting/e.h"\n'}, 1,
             "integration/g.cpp includes \"buffeting/e.h\", which belongs to the routines that no run calls"),
            ({"run/g.cpp": '#include <result_reports/f.h>\n'}, 1, "which belongs to the routines that no run calls"),
            ({"input/g.cpp": '#include "buffeting_parameter_file.h"\n'}, 1,
             "(input/buffeting_parameter_file.h), which belongs to the routines that no run calls"),
            # Nor may a live record hold the record that only they use.
            ({"model/g.h": '#include "buffeting_wind_data.h"\n'}, 1, "which belongs to the routines that no run calls"),
        ]
        for files, status, words in cases:
            with self.subTest(files=files), tempfile.TemporaryDirectory() as d:
                for name, text in {**down, **files}.items():
                    path = Path(d) / "src" / name
                    path.parent.mkdir(parents=True, exist_ok=True)
                    path.write_text(text)
                r = check(d)
                self.assertEqual(r.returncode, status, r.stdout)
                if words:
                    self.assertEqual(len(r.stdout.splitlines()), 1, r.stdout)
                    self.assertIn(words, r.stdout)


if __name__ == "__main__":
    unittest.main()
