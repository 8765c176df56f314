#!/bin/sh
# Runs libFuzzer targets of build/fuzz/bin for SECONDS each (default 5), starting from the seed
# corpus in tests/fuzz/corpus/<target without fuzz_> and growing a scratch copy under
# build/fuzz/corpus. Names after SECONDS pick targets (fuzz_path or path); default: all.
# FUZZ_RUNS=N stops each target after N inputs instead (SECONDS then only bounds it).
# Exits non-zero when a target finds a failing input, after running the others. The failing
# inputs of a run go to a folder of that run's own, build/fuzz/findings/TIME-PID, so that those
# of earlier runs neither hide a new one nor fail a later run; an empty one is removed.
set -e
seconds=${1:-5}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
bins=""
if [ $# -eq 0 ]; then
    bins=$(ls "$root"/build/fuzz/bin/fuzz_*)
else
    for name in "$@"; do bins="$bins $root/build/fuzz/bin/fuzz_${name#fuzz_}"; done
fi
limit="-max_total_time=$seconds"
[ -n "$FUZZ_RUNS" ] && limit="-runs=$FUZZ_RUNS -max_total_time=$seconds"
findings="$root/build/fuzz/findings/$(date +%Y%m%d-%H%M%S)-$$"
mkdir -p "$findings"
failed=""
for bin in $bins; do
    name=$(basename "$bin")
    seeds="$root/tests/fuzz/corpus/${name#fuzz_}"
    work="$root/build/fuzz/corpus/$name"
    mkdir -p "$work"
    [ -d "$seeds" ] && cp -n "$seeds"/* "$work"/ 2>/dev/null || true
    echo "== $name, $limit"
    # -timeout: an input that takes this long is a hang, reported like a crash.
    "$bin" $limit -timeout=20 -print_final_stats=1 -artifact_prefix="$findings/$name-" \
        "$work" 2>&1 | grep -E '^(stat::number_of_executed_units|stat::peak_rss|==|SUMMARY|.*property failed|Done [0-9]+ runs)' || true
    # libFuzzer leaves a crash-*/leak-*/timeout-*/oom-* artifact when it finds something.
    if ls "$findings/$name-"* >/dev/null 2>&1; then
        echo "$name found a failing input:" "$findings/$name-"*
        failed="$failed $name"
    fi
done
rmdir "$findings" 2>/dev/null || true
[ -z "$failed" ] || { echo "failing:$failed"; exit 1; }
