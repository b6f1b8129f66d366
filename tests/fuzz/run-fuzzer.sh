#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time from a seed corpus; keeps crashing inputs.
# usage: run-fuzzer.sh FUZZER SECONDS CRASH_DIR CORPUS_DIR [SEED_DIR... | --name-seeds]
# CORPUS_DIR collects what the fuzzer finds and is kept between runs; --name-seeds writes a
# few file names and link targets into it first. GLIMMER_FUZZ_ARGS adds libFuzzer options.
set -u
fuzzer=$1 seconds=$2 crashes=$3 corpus=$4
shift 4
mkdir -p "$crashes" "$corpus"

write_name_seeds() {
    # three texts a seed, separated by zero bytes: names to sort and search, a link's
    # folder and target
    printf 'go-down.png\0go.png\0GO.PNG' >"$corpus/seed-order"
    printf 'Foo.png\0foo.png\0_x.png' >"$corpus/seed-case"
    printf '/usr/share/icons/32x32/apps\0../actions/b.png\0./x/../y.png' >"$corpus/seed-link"
    printf '/a//b/./c\0/../../etc/x.png\0..' >"$corpus/seed-dots"
    printf 'a.png"x\0.png\0icon.png ' >"$corpus/seed-extension"
    printf 'new\nline.png\0tab\there.png\0-lead\377\376.png' >"$corpus/seed-bytes"
}

seeds=()
for argument in "$@"; do
    if [ "$argument" = --name-seeds ]; then
        write_name_seeds
    else
        seeds+=("$argument")
    fi
done

name=$(basename "$fuzzer")
log="$corpus.log"
# -timeout turns an input that hangs into a failure with its own artifact
"$fuzzer" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$crashes/$name-" ${GLIMMER_FUZZ_ARGS:-} "$corpus" "${seeds[@]}" >"$log" 2>&1
status=$?
runs=$(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1)
if [ $status -ne 0 ]; then
    tail -n 60 "$log"
    echo "$name: FAILED (status $status); the input is kept in $crashes/"
    exit 1
fi
echo "$name: ${runs:-no run count}; corpus $(ls "$corpus" | wc -l) inputs"
