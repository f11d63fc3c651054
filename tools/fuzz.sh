#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/: clang, ASan + UBSan) into build/fuzz and runs each one for a
# bounded time from its committed seeds. Fails on any crash, leak, timeout or out-of-memory; the
# input that caused it is kept in build/fuzz/findings/<target>/ (replay it with
# `build/fuzz/fuzz/fuzz-<target> FILE`, TP_FUZZ_LOG=1 to see the game's log).
#   tools/fuzz.sh [seconds-per-target]     default 60
# TP_FUZZ_JOBS sets the compile jobs and how many targets run at once (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/deps.sh"
# libFuzzer and the sanitizer runtimes come with Debian's clang runtime package.
TP_PACKAGES+=(clang-14 libclang-rt-14-dev)
tp_install_deps

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: tools/fuzz.sh [seconds-per-target]" >&2
    exit 2
fi
jobs=${TP_FUZZ_JOBS:-$(tp_jobs)}
build="$root/build/fuzz"
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTP_FUZZ=ON -DTP_BUILD_TESTS=OFF -DTP_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz
"$build/fuzz/fuzz-dictionary" >"$build/fuzz.dict"

# Leaks count as findings, whatever the caller's sanitizer options say.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"

# Longest input per target: above the largest seed, and short enough that the slow paths the
# loader is still to lose (a quadratic duplicate-key check) stay far below the timeout.
declare -A max_len=([data]=16384 [input-script]=8192 [preferences]=4096 [command-line]=1024)
targets=(data input-script preferences command-line)

run() {
    local target=$1 rc=0
    # The corpus this run grows; the committed seeds stay as they are.
    local work="$build/corpus/$target" findings="$build/findings/$target"
    mkdir -p "$work" "$findings"
    touch "$build/$target.start"
    "$build/fuzz/fuzz-$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="${max_len[$target]}" -dict="$build/fuzz.dict" -artifact_prefix="$findings/" \
        -print_final_stats=1 "$work" "$root/fuzz/corpus/$target" >"$build/$target.log" 2>&1 || rc=$?
    echo "$rc" >"$build/$target.rc"
}

# A few targets at a time, each with its own log and exit code.
for target in "${targets[@]}"; do
    rm -f "$build/$target.rc"
    run "$target" &
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
done
wait
status=0
for target in "${targets[@]}"; do
    log="$build/$target.log"
    rc=$(cat "$build/$target.rc" 2>/dev/null || echo "no exit code")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
    echo "fuzz-$target: ${runs:-?} runs, ${speed:-?} a second, ${edges:-?} edges covered"
    if [ "$rc" != 0 ]; then
        status=1
        echo "fuzz-$target FAILED (exit $rc); its log from the first report:"
        sed -n '/==[0-9]*==ERROR\|runtime error\|fuzz property broken\|ALARM\|out-of-memory\|^SUMMARY/,$p' "$log" |
            head -80 || true
        echo "the input: $(find "$build/findings/$target" -type f -newer "$build/$target.start" | tr '\n' ' ')"
    fi
done
exit $status
