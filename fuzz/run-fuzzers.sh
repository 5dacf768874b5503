#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds
# on its own corpus folder fuzz/corpus-<name>/ (kept out of git), seeded with
# the inputs of fuzz/replay/<name>/ that once found a fault. Crash inputs land
# in build-fuzz/artifacts-<name>/.
#
#   fuzz/run-fuzzers.sh [seconds] [fuzz_name ...]   default: 300 s, every fuzz_*.cpp
#
# FUZZ_JOBS=N runs N targets at a time (default 1); each target keeps to one
# core, so a round of every target takes about (targets / N) x seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-300}"
[ $# -gt 0 ] && shift
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDESK_FUZZ=ON -DDESK_SANITIZE=ON -DDESK_TESTS=OFF -DDESK_BENCH=OFF
cmake --build build-fuzz --target "${targets[@]}"

# Runs one target. Its lines are printed only when it ends, so targets
# running side by side do not interleave their output.
run_one() {
  local name="$1"
  local corpus="fuzz/corpus-${name#fuzz_}"
  local artifacts="build-fuzz/artifacts-${name#fuzz_}/"
  local seeds=()
  [ -d "fuzz/replay/${name#fuzz_}" ] && seeds=("fuzz/replay/${name#fuzz_}")
  mkdir -p "$corpus" "$artifacts"
  local verdict="clean"
  if ! "build-fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" 2>"build-fuzz/$name.log"; then
    verdict="found a fault; see build-fuzz/$name.log and $artifacts"
  fi
  echo "== $name: ${seconds} s, corpus $corpus: $verdict"
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|SUMMARY" "build-fuzz/$name.log" || true
  [ "$verdict" = "clean" ]
}
export -f run_one
export seconds

# xargs ends non-zero when any target found a fault.
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-1}" -I{} bash -c 'run_one "$1"' _ {}
