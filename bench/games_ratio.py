#!/usr/bin/env python3
"""Wall time of `tunevid PRESET /games LIST SYNTAX` over that of expat's own
`xmlwf LIST` on the same file, and tunevid's peak memory.

MAME's whole machine list is written once to a temporary file with
`mame -listxml`; then the two read it in turns, so each pair sees the same
machine load, and the median of the per-pair ratios is printed, with the
largest peak resident memory of tunevid's runs, as `/usr/bin/time`
reports it ("Maximum resident set size"). Usage:
    bench/games_ratio.py [PATH_TO_TUNEVID] [RUNS] [PRESET] [SYNTAX]
for example `bench/games_ratio.py build/release/bin/tunevid 10 /arcade_15 /modeline`.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

tunevid = sys.argv[1] if len(sys.argv) > 1 else "build/bin/tunevid"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
preset = sys.argv[3] if len(sys.argv) > 3 else "/arcade_15"
syntax = sys.argv[4] if len(sys.argv) > 4 else "/modeline"
mame = shutil.which("mame") or shutil.which("mame", path="/usr/games")
xmlwf = shutil.which("xmlwf")
timer = "/usr/bin/time"
if not mame or not xmlwf or not os.access(timer, os.X_OK):
    sys.exit("needs mame, xmlwf and /usr/bin/time (Debian packages mame, expat, time)")


def run(cmd, memory_file=None):
    """Wall time of one run, its output dropped; with memory_file, under
    /usr/bin/time, which writes the peak memory there (a fork of this
    process would count its own pages)."""
    if memory_file:
        cmd = [timer, "-f", "%M", "-o", memory_file] + cmd
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


with tempfile.TemporaryDirectory() as work:
    machine_list = os.path.join(work, "mame.xml")
    with open(machine_list, "wb") as out:
        subprocess.run([mame, "-listxml"], stdout=out, stderr=subprocess.DEVNULL, check=True)
    games = [tunevid, preset, "/games", machine_list, syntax]
    reader = [xmlwf, machine_list]
    memory = os.path.join(work, "peak")
    run(reader)  # the list into the page cache
    ratios, peaks = [], []
    for _ in range(runs):
        reading = run(reader)
        ratios.append(run(games) / reading)
        run(games, memory)
        with open(memory) as report:
            peaks.append(int(report.read().split()[-1]))
    size = os.path.getsize(machine_list) / 1e6
    print(f"{size:.0f} MB list, median ratio {' '.join(['tunevid'] + games[1:3] + ['LIST'] + games[4:])} : "
          f"xmlwf LIST over {runs} pairs: {statistics.median(ratios):.3f}; "
          f"tunevid's peak memory {max(peaks) / 1024:.1f} MiB")
