#!/usr/bin/env bash
# make fuzz: every fuzz target at random, all at once on the usable cores, for as long as
# asked. Each input that fails (a crash, a leak, a hang, memory past libFuzzer's limit) is
# written into the target's regression corpus, to be committed with its mend; what each
# target learns is kept in BUILD_DIR/explore/TARGET/ for the next exploration.
# usage: explore-fuzzers.sh BUILD_DIR SECONDS (FUZZ_JOBS=N: N processes a target, not the
# cores shared out)
set -u
build=$1 seconds=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/fuzz/fuzz-targets.sh"
fuzz_environment "$root"

targets=($FUZZ_TARGETS)
cores=$(nproc)
jobs=${FUZZ_JOBS:-$((cores / ${#targets[@]}))}
[ "$jobs" -ge 1 ] || jobs=1
echo "exploring ${#targets[@]} targets for $seconds s each, $jobs processes each, on $cores cores"

for target in "${targets[@]}"; do
    regressions=$root/tests/fuzz/regressions/$target
    learnt=$build/explore/$target
    mkdir -p "$regressions" "$learnt"
    seeds=()
    for seed in $(fuzz_target_seeds "$target"); do
        seeds+=("$root/$seed")
    done
    # -fork goes on past a failure and keeps each failing input under the artifact prefix
    "$build/tests/fuzz/$target" -fork="$jobs" -max_total_time="$seconds" -timeout=60 \
        -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -reload=0 \
        -artifact_prefix="$regressions/" $(fuzz_target_options "$target") \
        "$learnt" "$regressions" "${seeds[@]}" >"$build/explore/$target.log" 2>&1 &
done
wait

status=0
for target in "${targets[@]}"; do
    regressions=$root/tests/fuzz/regressions/$target
    # an empty file is what the forked run leaves as its own mark, not an input that failed
    find "$regressions" -maxdepth 1 -type f -empty -delete
    found=$(git -C "$root" ls-files --others --exclude-standard -- "$regressions" | wc -l)
    echo "$target: $(grep -o 'cov: [0-9]* ft: [0-9]*' "$build/explore/$target.log" | tail -n 1), $found new failing inputs"
    [ "$found" -eq 0 ] || status=1
done
[ "$status" -eq 0 ] || echo "the new failing inputs are in tests/fuzz/regressions/; mend them and commit them with the mend"
exit "$status"
