#!/usr/bin/env bash
# Builds the programs (the window and tilora-render, not the tests) and
# starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tilora tilora-render
exec ./build/tilora "$@"
