#!/usr/bin/env bash
# Builds everything (a warning in the project's own code fails the build) and
# runs all tests (unit, widget, end-to-end, fuzz smoke).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDESK_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
