#!/bin/bash
# The program alone builds where googletest is not installed: a plain configure (what
# `make run`, `make build` and the install line do) with GTest hidden from CMake, then the
# built program answers --version. `make build` into a folder that a test build configured
# before puts that folder's options back to the program's own.
# Usage: program_build_check.sh SOURCE_DIR VERSION
set -u
source=${1:?usage: program_build_check.sh SOURCE_DIR VERSION}
version=${2:?usage: program_build_check.sh SOURCE_DIR VERSION}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
jobs=$(nproc)

build=$work/plain
if ! cmake -S "$source" -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure.log" 2>&1; then
    fail "a plain configure without googletest"; tail -n 20 "$work/configure.log"
elif ! cmake --build "$build" -j "$jobs" >"$work/build.log" 2>&1; then
    fail "the plain build"; tail -n 20 "$work/build.log"
else
    got=$(env -u DISPLAY "$build/glimmerbox" --version 2>&1)
    [ "$got" = "Glimmerbox v$version" ] || fail "--version of the plain build said: $got"
    # nothing but the program and its libraries was built
    built=$(find "$build" -name '*_test' -type f -perm -u+x | head -n 3)
    [ -z "$built" ] || fail "a plain build built tests: $built"
fi

# a folder that a test build left, with its options, made the program's own again
reused=$work/reused
cmake -S "$source" -B "$reused" -DGLIMMER_TESTS=ON -DGLIMMER_WERROR=ON -DGLIMMER_SANITIZE=ON >/dev/null 2>&1
if ! make -C "$source" --no-print-directory build BUILD="$reused" JOBS="$jobs" >"$work/make.log" 2>&1; then
    fail "make build"; tail -n 20 "$work/make.log"
else
    for option in GLIMMER_TESTS GLIMMER_WERROR GLIMMER_SANITIZE GLIMMER_TSAN GLIMMER_FUZZ; do
        grep -q "^$option:BOOL=OFF$" "$reused/CMakeCache.txt" || fail "make build kept $option on"
    done
fi

[ "$failures" -eq 0 ] || exit 1
echo "program build check passed"
