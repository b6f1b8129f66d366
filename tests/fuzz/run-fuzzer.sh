#!/usr/bin/env bash
# The fuzz stage of make test, the same on every machine for the same commit: replays every
# input of the target's regression corpus and seeds, then tries a fixed number of inputs from
# a fixed seed, starting each time from an empty corpus of its own. A failure is a fault the
# commit brought or a regression input that fails, and the command it prints reproduces it.
# usage: run-fuzzer.sh TARGET FUZZER WORK_DIR
set -u
target=$1 fuzzer=$2 work=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/fuzz/fuzz-targets.sh"
fuzz_environment "$root"

regressions=$root/tests/fuzz/regressions/$target
inputs=("$regressions")
for seed in $(fuzz_target_seeds "$target"); do
    inputs+=("$root/$seed")
done
options=($(fuzz_target_options "$target"))
runs=$(fuzz_target_runs "$target")
corpus=$work/corpus failures=$work/failures
rm -rf "$corpus" && mkdir -p "$corpus" "$failures"

# -reload=0: the corpus is never read again while the run goes on, which would depend on
# time; -use_cmp=0 and -use_memmem=0: no mutation is taken from a compared value, which may
# be an address, different from run to run; -timeout turns an input that hangs into a failure of its own
common=(-timeout=60 -reload=0 -use_cmp=0 -use_memmem=0 -print_final_stats=1 -artifact_prefix="$failures/" "${options[@]}")

fail() {
    tail -n 60 "$1"
    echo "$target: FAILED ($2); the input is kept in $failures/"
    echo "$target: to run it again: $3"
    exit 1
}

replay=$work/replay.log
"$fuzzer" "${common[@]}" -runs=0 "${inputs[@]}" >"$replay" 2>&1 ||
    fail "$replay" "a regression input or a seed fails" "$fuzzer ${options[*]} $failures/INPUT"
replayed=$(grep -o 'INITED.*' "$replay" | head -n 1)

explore=$work/explore.log
"$fuzzer" "${common[@]}" -seed=1 -runs="$runs" "$corpus" "${inputs[@]}" >"$explore" 2>&1 ||
    fail "$explore" "an input found from seed 1" "run-fuzzer.sh $target $fuzzer $work"
done_line=$(grep -o 'DONE .*' "$explore" | tail -n 1 | sed -E 's/ +/ /g; s/ exec\/s: [0-9]+//; s/ rss: [0-9]+Mb//')
# libFuzzer names an input by its bytes' SHA-1: the same list of names is the same corpus
digest=$(ls "$corpus" | sort | md5sum | cut -c 1-12)
echo "$target: replayed $(find "${inputs[@]}" -type f | wc -l) inputs; $runs runs from seed 1: $done_line; corpus $digest"
