#!/usr/bin/env bash
# Builds and runs every test: once with warnings as errors, once under AddressSanitizer + UBSan.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for preset in asan ci; do
  echo "== $preset: configure and build (${SECONDS} s in)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests (${SECONDS} s in)"
  # Two more tests than cores: the runs against the reference server play at the wall clock's pace and mostly
  # wait, so the cores keep working beside them.
  ctest --preset "$preset" -j "$((jobs + 2))"
done
echo "== done in ${SECONDS} s"
