#!/usr/bin/env python3
"""examples/generate_case.py's command line, in a scratch working directory:
-h and --help print the use and write nothing; an unknown option (an
argument beginning with "-") and a second directory print the usage line and
exit 2, writing nothing; a directory writes the example case, every file as
examples/case holds it."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "examples/generate_case.py"
CASE = ROOT / "examples/case"


def generate(cwd, *arguments):
    return subprocess.run([sys.executable, str(SCRIPT), *arguments], cwd=cwd, capture_output=True, text=True,
                          timeout=60)


def tree(directory):
    return sorted(str(p.relative_to(directory)) for p in Path(directory).rglob("*"))


class GenerateCase(unittest.TestCase):
    def setUp(self):
        self.cwd = Path(tempfile.mkdtemp(prefix="generate-case-"))
        self.addCleanup(shutil.rmtree, self.cwd, ignore_errors=True)

    def test_options_write_no_case(self):
        # (arguments, status, the stream that holds the usage line, words of the message)
        cases = [
            (["--help"], 0, "stdout", "-h, --help"),
            (["-h"], 0, "stdout", "-h, --help"),
            (["out", "--help"], 0, "stdout", "-h, --help"),
            (["--case=out"], 2, "stderr", "unknown option --case=out"),
            (["-"], 2, "stderr", "unknown option -"),
            (["out", "-v"], 2, "stderr", "unknown option -v"),
            (["out", "other"], 2, "stderr", "one case directory at most, 2 given"),
        ]
        for arguments, status, stream, words in cases:
            with self.subTest(arguments=arguments):
                r = generate(self.cwd, *arguments)
                self.assertEqual(r.returncode, status, r.stdout + r.stderr)
                text = getattr(r, stream)
                self.assertTrue(text.startswith("usage: python3 examples/generate_case.py [-h] [case directory]"),
                                text)
                self.assertIn(words, text)
                self.assertEqual(tree(self.cwd), [])

    def test_a_directory_gets_the_example_case(self):
        r = generate(self.cwd, "case")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("static wheel load", r.stdout)
        written = self.cwd / "case"
        self.assertEqual(tree(written), tree(CASE))
        for name in tree(CASE):
            if (CASE / name).is_file():
                self.assertTrue(filecmp.cmp(CASE / name, written / name, shallow=False), name)


if __name__ == "__main__":
    unittest.main()
