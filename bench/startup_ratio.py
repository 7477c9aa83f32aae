#!/usr/bin/env python3
"""Wall time of `tunevid /vga [SYNTAX]` over that of a bare process start (/bin/true).

The two are run alternately, so each pair sees the same machine load, and the
median of the per-pair ratios is printed. Usage:
    bench/startup_ratio.py [PATH_TO_TUNEVID] [RUNS] [SYNTAX_OPTION]
for example `bench/startup_ratio.py build/release/bin/tunevid 500 /modeline`.
"""
import statistics
import subprocess
import sys
import time

tunevid = sys.argv[1] if len(sys.argv) > 1 else "build/bin/tunevid"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 500
command = [tunevid, "/vga"] + sys.argv[3:4]


def wall(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


for _ in range(20):  # warm the page cache for both
    wall(["/bin/true"])
    wall(command)

ratios = []
for _ in range(runs):
    bare = wall(["/bin/true"])
    ratios.append(wall(command) / bare)

print(f"median ratio {' '.join(['tunevid'] + command[1:])} : /bin/true over {runs} pairs: "
      f"{statistics.median(ratios):.3f}")
