#!/usr/bin/env bash
# Builds the core tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (any finding ends the run) and runs them once.
# Usage: tools/sanitize.sh [build-dir [gtest options...]]   (default: build-asan)
# Without gtest options the coverage check of every type at every display and
# area size is left out: under the sanitizers it alone takes minutes, and the
# same renderer paths run in the coverage checks at the smallest and largest
# point counts.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-asan}")"
[ $# -gt 0 ] && shift

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
      -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DTILORA_BUILD_GUI=OFF -DTILORA_BUILD_BENCH=OFF -DTILORA_RELIABILITY_TESTS=OFF >/dev/null
cmake --build "$build" --target tilora_core_tests -- -j2

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if [ $# -eq 0 ]; then
  set -- --gtest_filter='-*AllTypesCoverage.EveryPixelOnceAtEveryDisplaySizeAndAreaSize*'
fi
exec "$build/tests/tilora_core_tests" --gtest_brief=1 "$@"
