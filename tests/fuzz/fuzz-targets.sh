# The fuzz targets and what each starts from: sourced by run-fuzzer.sh (the fixed runs of
# make test) and explore-fuzzers.sh (make fuzz), so both read one table.
# Each target's regression corpus is regressions/TARGET/ beside this file: every input a
# fuzzer has kept or found failing, replayed by every run.

FUZZ_TARGETS="png_decode_fuzz png_diagnose_fuzz name_rules_fuzz index_theme_fuzz svg_diagnose_fuzz"

# The seed folders of a target, relative to the repository's root.
fuzz_target_seeds() {
    case $1 in
    png_decode_fuzz | png_diagnose_fuzz) echo tests/data/pngsuite tests/data/testpngs ;;
    index_theme_fuzz) echo tests/data/index-themes ;;
    svg_diagnose_fuzz) echo tests/data/svg-seeds ;;
    esac
}

# libFuzzer options of a target's own: names and paths are short, so long inputs would only
# slow the name rules' quadratic checks down.
fuzz_target_options() {
    case $1 in
    name_rules_fuzz) echo -max_len=512 ;;
    esac
}

# How many inputs the fixed run of make test tries after the replay, from seed 1: about half
# a minute of each target on one core.
fuzz_target_runs() {
    case $1 in
    png_decode_fuzz | png_diagnose_fuzz) echo 60000 ;;
    name_rules_fuzz) echo 200000 ;;
    index_theme_fuzz) echo 100000 ;;
    svg_diagnose_fuzz) echo 30000 ;;
    esac
}

# The environment every run of a target gets, the same on every machine: one locale (the
# name rules fold case under it), and the list of librsvg's own leaks of the entities it is
# given.
fuzz_environment() {
    local root=$1
    export LC_ALL=C.UTF-8
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
}
