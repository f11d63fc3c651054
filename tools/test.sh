#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
#   tools/test.sh             optimised build with debug info (build/test)
#   tools/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build (build/asan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/deps.sh"
tp_install_deps

mode=test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
    mode=asan
    flags=(-DCMAKE_BUILD_TYPE=Debug -DTP_SANITIZE=ON)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
build="$root/build/$mode"
cmake -S "$root" -B "$build" -G Ninja -DTP_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(tp_jobs)"
cd "$build"
ctest --output-on-failure -j "$(tp_jobs)" --timeout 300
