#!/usr/bin/env python3
"""scripts/run-example on a scratch tree, with a stand-in for the build (a
cmake that does nothing, a setup that installs nothing) and for the program (a
script that prints thousands of progress lines and ends as a finished run, a
run refused for bad input, or a run stopped by SIGINT): the console goes
whole to console.txt in the run's directory, the terminal gets its last lines
(the GBK texts in UTF-8), the console's and the results' places, and the
script exits with the program's status, also when the program fails, which
it then says in place of where the results are."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts/run-example"
PROGRESS_LINES = 5000

# The program's stand-in: its console by the word in the file "ending" of the
# case, and its status.
PROGRAM = r"""#!/usr/bin/env bash
ending=$(cat ending)
for ((i = 1; i <= %d; ++i)); do
  printf '\n Speed Stage= 1    Run Time=  %%9.6f/  4.150000 Time Remaining:  0H  0M  1S\n' "$i"
done
case "$ending" in
  finished)
    printf '  Program Terminated at  2026.12.10  13:31:42 and 954ms\n\n  The Total Running Time is   0h 0m 1s 860ms\n'
    exit 0 ;;
  refused)
    printf '  \xb4\xed\xce\xf3:\\Modal_Substructure_Bridge.dat \xca\xfd\xbe\xdd\xd3\xd0\xce\xf3\xa3\xa1\n'
    printf ' input/Modal_Substructure_Bridge.dat line 77 (interface node 32 of 33; count on line 1): bad value "input", not a number\n'
    printf 'Press Enter to continue.\n'
    exit 1 ;;
  stopped)
    printf ' Stopped by SIGINT: speed stage 1, simulated time 1.746600 s of 4.150000 s; the result files hold the records written up to there.\n'
    exit 130 ;;
esac
""" % PROGRESS_LINES


def executable(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    path.chmod(path.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


class RunExample(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="run-example-"))
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        (self.root / "scripts").mkdir()
        shutil.copy(SCRIPT, self.root / "scripts/run-example")
        executable(self.root / "scripts/setup", "#!/usr/bin/env bash\nexit 0\n")
        executable(self.root / "bin/cmake", "#!/usr/bin/env bash\nexit 0\n")
        executable(self.root / "build/trainbridge", PROGRAM)
        (self.root / "examples/case/input").mkdir(parents=True)
        (self.root / "examples/case/QEL.PATH").write_text("input\n")

    def run_script(self, ending):
        (self.root / "examples/case/ending").write_text(ending)
        env = dict(os.environ, PATH="%s:%s" % (self.root / "bin", os.environ.get("PATH", "")))
        return subprocess.run([str(self.root / "scripts/run-example")], capture_output=True, env=env, timeout=60)

    def test_the_console_goes_to_a_file_and_the_terminal_gets_its_end(self):
        run = self.root / "build/example-run"
        utf8 = shutil.which("iconv") is not None
        # (ending, status, what the terminal shows of the console's end)
        cases = [
            ("finished", 0, ["Program Terminated at  2026.12.10  13:31:42", "The Total Running Time is   0h 0m 1s"]),
            ("refused", 1, ["错误:\\Modal_Substructure_Bridge.dat 数据有误！" if utf8 else "Modal_Substructure_Bridge.dat",
                            'line 77 (interface node 32 of 33; count on line 1): bad value "input"',
                            "Press Enter to continue."]),
            ("stopped", 130, ["Stopped by SIGINT: speed stage 1, simulated time 1.746600 s"]),
        ]
        for ending, status, shown in cases:
            with self.subTest(ending=ending):
                r = self.run_script(ending)
                out = r.stdout.decode("utf-8", "replace")
                self.assertEqual(r.returncode, status, out + r.stderr.decode("utf-8", "replace"))
                console = (run / "console.txt").read_bytes().split(b"\n")
                self.assertEqual(sum(1 for line in console if b"Speed Stage=" in line), PROGRESS_LINES)
                self.assertLess(out.count("\n"), 25, out[:2000])
                if status == 0:
                    self.assertNotIn("Speed Stage=", out)
                for text in shown:
                    self.assertIn(text, out)
                self.assertIn("is in %s" % (run / "console.txt"), out)
                # A failed run is said to have failed, and no result place is
                # offered as the example's results.
                self.assertEqual("Results are in %s" % (run / "input") in out, status == 0)
                err = r.stderr.decode()
                self.assertEqual("The example run failed: trainbridge exited with status %d" % status in err,
                                 status != 0)


if __name__ == "__main__":
    unittest.main()
