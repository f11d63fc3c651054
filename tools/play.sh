#!/usr/bin/env bash
# Builds the game and runs it. Extra arguments go to the game (see --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/deps.sh"
tp_install_deps

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTP_BUILD_TESTS=OFF -DTP_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(tp_jobs)" --target trampoline-park

exec "$build/trampoline-park" "$@"
