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
# The browser build's tests, where its tools are here. CI installs them and runs them in a stage
# of their own (TP_WEB_TESTS=0 here).
browser_tests() {
    [ "$mode" = test ] && [ "${TP_WEB_TESTS:-1}" = 1 ] || return 0
    if command -v em++ >/dev/null && command -v chromium >/dev/null && [ -d "$root/tests/web/node_modules" ]; then
        bash "$root/tools/web.sh" --build
        node --test "$root/tests/web/"
    else
        echo "browser tests skipped: they need emscripten, chromium and tests/web/node_modules (npm ci there)"
    fi
}
# Mesa's software rasteriser starts a thread per core in every GL test process; under ctest -j on a
# many-core machine that is hundreds of idle threads for frames of 540 x 960.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
if ctest --output-on-failure -j "$(tp_jobs)" --timeout 300; then
    browser_tests
    exit 0
fi
# The parallel run's output is long; what failed is shown again, alone, at the end, where a
# truncated log still shows it. It stays a failure whatever the second run says.
cp Testing/Temporary/LastTest.log first-run.log
echo "=== failed tests, run again one at a time (first-run.log has the parallel run's output)"
ctest --rerun-failed --output-on-failure -j 1 --timeout 300 || true
exit 1
