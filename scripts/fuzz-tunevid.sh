#!/usr/bin/env bash
# A bounded fuzz campaign on tunevid's command line:
#   scripts/fuzz-tunevid.sh [SECONDS] [RUNS]
# stops after SECONDS (default 60) or RUNS inputs (default 1000000), whichever
# comes first, and fails on any crash, sanitizer report or leak. The seed
# corpus is every golden case's argument list; findings go to build/fuzz/findings.
# JOBS=N limits the parallel jobs of its build (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
runs=${2:-1000000}

# The main build with the fuzz target (and only that target built); clang for
# libFuzzer, no tests.  A build/fuzz left by the former stand-alone fuzz
# project would make cmake refuse the source directory.
if grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/tests/fuzz$' build/fuzz/CMakeCache.txt; then
  rm -rf build/fuzz
fi
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "${JOBS:-$(nproc)}" --target tunevid_fuzz >/dev/null

corpus=build/fuzz/corpus
rm -rf "$corpus" && mkdir -p "$corpus" build/fuzz/findings
for case in tests/tunevid/golden/*.case; do
  # the lines of the args section, joined by NUL bytes
  awk '/^@@ /{on=($0=="@@ args"); next} on{printf "%s%s", sep, $0; sep="\0"}' "$case" \
    > "$corpus/$(basename "$case" .case)"
done

log=build/fuzz/fuzz.log
if build/fuzz/bin/tunevid_fuzz -max_total_time="$seconds" -runs="$runs" -max_len=256 \
    -dict=tests/fuzz/tunevid.dict -artifact_prefix=build/fuzz/findings/ \
    -print_final_stats=1 "$corpus" >"$log" 2>&1; then
  grep -E '^#[0-9]+[[:space:]]+DONE|^Done|^stat::(number_of_executed_units|average_exec_per_sec)' "$log"
  echo "fuzz campaign: no finding"
else
  tail -n 60 "$log"
  echo "fuzz campaign: FINDING (input kept in build/fuzz/findings)" >&2
  exit 1
fi
