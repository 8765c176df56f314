#!/bin/sh
# Runs every libFuzzer target in build/fuzz/bin for SECONDS each (default 5), starting from
# the seed corpus in tests/fuzz/corpus/<target> and growing a scratch copy under build/fuzz.
# Exits non-zero at the first target that finds a crash.
set -e
seconds=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
for bin in "$root"/build/fuzz/bin/fuzz_*; do
    name=$(basename "$bin")
    seeds="$root/tests/fuzz/corpus/${name#fuzz_}"
    work="$root/build/fuzz/corpus/$name"
    mkdir -p "$work"
    [ -d "$seeds" ] && cp -n "$seeds"/* "$work"/ 2>/dev/null || true
    echo "== $name, ${seconds}s"
    "$bin" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$root/build/fuzz/$name-" \
        "$work" 2>&1 | grep -E '^(stat::number_of_executed_units|==|SUMMARY|INFO: -max_total_time)' || true
    # libFuzzer leaves a crash-*/leak-*/timeout-* artifact when it finds something.
    if ls "$root/build/fuzz/$name-"* >/dev/null 2>&1; then
        echo "$name found a failing input:" "$root/build/fuzz/$name-"*
        exit 1
    fi
done
