#!/usr/bin/env bash
# Builds the tile file reader's fuzz target (clang, libFuzzer, ASan, UBSan)
# and runs it for a bounded time from the seed corpus in fuzz/corpus.
# Usage: tools/fuzz.sh [build-dir] [seconds]   (default: build-fuzz, 25 s)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-fuzz}")"
seconds="${2:-25}"

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -- -j2

# New inputs go to the build folder's corpus; the seeds stay as they are.
mkdir -p "$build/corpus" "$build/artifacts"
exec "$build/parse_tile_fuzz" -seed=1 -max_total_time="$seconds" -max_len=8192 -timeout=10 \
     -dict="$root/fuzz/tile.dict" -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
     "$build/corpus" "$root/fuzz/corpus"
