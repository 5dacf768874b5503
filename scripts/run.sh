#!/usr/bin/env bash
# Builds the program and starts it.
#
# By default it starts against a sample set-up, so that it works on a fresh
# machine without a controller or station tables: sample station tables in
# build/sample/Data, a userware package for "Удалённое обновление" in
# build/sample/Userware, the controller simulator on a free TCP port of
# 127.0.0.1, and build/console/app/Configurators.ini pointing at both (only
# the sample's own keys are set; the window place, the log pane and every
# other setting stay). The program opens on sample station 1 (pass another
# station Id as the first argument, or "-" for the station dialog).
#
# DESK_SAMPLE=0 starts the program as it is, with whatever
# Configurators.ini lies next to it (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# Configured once; after that the build itself runs CMake again when a CMake
# file changed, so a start with nothing changed costs no configure.
if [ ! -f build/CMakeCache.txt ] || [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target desktc65 tc65sim desk-fixtures

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "Start it under a virtual display instead:  xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi

program=build/console/app/desktc65
if [ "${DESK_SAMPLE:-1}" = "0" ]; then
  exec "$program" "$@"
fi

sample=$PWD/build/sample
mkdir -p "$sample"
bash scripts/sample-scenario.sh >"$sample/scenario.json"

# The simulator prints PORT=<n> once it listens; it is ended with this script.
sim_out=$sample/tc65sim.out
build/tools/tc65sim/tc65sim --tcp 0 --ignore-stdin --scenario "$sample/scenario.json" \
  --log "$sample/tc65sim.jsonl" >"$sim_out" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^PORT=//p' "$sim_out" | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run.sh: the controller simulator did not start:" >&2
  cat "$sim_out" >&2
  exit 1
fi

build/tools/fixtures/desk-fixtures --out "$sample/Data" --host 127.0.0.1 --port "$port" \
  --settings build/console/app/Configurators.ini --userware "$sample/Userware"

echo "run.sh: simulator on 127.0.0.1:$port (password 5907), station tables in $sample/Data,"
echo "        userware package $sample/Userware/KW.jad"
station=${1:-1}
[ "$station" = "-" ] && station=""
args=()
[ -n "$station" ] && args=("$station")
"$program" "${args[@]}"
