#!/usr/bin/env bash
# Checks that every tracked source is in the project's format, builds
# everything (a warning in the project's own code fails the build) and runs
# all tests (unit, widget, end-to-end, fuzz smoke). CI runs exactly this.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Every tracked source in the project's format (.clang-format): a file that
# differs fails the run before anything is built.
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDESK_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
