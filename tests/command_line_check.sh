#!/bin/bash
# Runs the program binary from the command line, without any X server, and checks exit
# status, standard output and standard error of each case.
# Usage: command_line_check.sh PROGRAM VERSION
set -u
program=${1:?usage: command_line_check.sh PROGRAM VERSION}
version=${2:?usage: command_line_check.sh PROGRAM VERSION}
failures=0
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# check NAME STATUS STDOUT-PATTERN STDERR-PATTERN -- COMMAND...: the patterns are extended
# regular expressions over the whole output ('^$' for none); the command gets no display.
check() {
    local name=$1 status=$2 out_pattern=$3 err_pattern=$4
    shift 5
    env -u DISPLAY timeout 20 "$@" >"$out" 2>"$err"
    local got=$?
    local why=""
    [ "$got" -eq "$status" ] || why="status $got, not $status"
    [[ "$(cat "$out")" =~ $out_pattern ]] || why="$why; standard output: $(head -c 300 "$out")"
    [[ "$(cat "$err")" =~ $err_pattern ]] || why="$why; standard error: $(head -c 300 "$err")"
    if [ -n "$why" ]; then
        echo "FAIL: $name: $why"
        failures=$((failures + 1))
    fi
}

check "no DISPLAY"        1 '^$' '^glimmerbox: cannot open display: DISPLAY is not set and no --display was given$' -- "$program"
check "empty DISPLAY"     1 '^$' '^glimmerbox: cannot open display: DISPLAY is not set and no --display was given$' -- env DISPLAY= "$program"
check "no server there"   1 '^$' '^glimmerbox: cannot open display: :987$' -- env DISPLAY=:987 "$program"
check "--display"         1 '^$' '^glimmerbox: cannot open display: :986$' -- "$program" --display=:986
check "--version"         0 "^Glimmerbox v${version//./\\.}$" '^$' -- "$program" --version
check "--version first"   0 "^Glimmerbox v${version//./\\.}$" '^$' -- "$program" --version --sync
# GTK's standard options are listed with the program's own
check "--help"            0 $'^Usage:\n  glimmerbox .*--display=DISPLAY.*--g-fatal-warnings.*--version' '^$' -- "$program" --help
check "-h"                0 $'^Usage:\n  glimmerbox .*--version' '^$' -- "$program" -h
# its first line after the usage says what the program is, the audit included
check "--help summary"    0 $'^Usage:\n  glimmerbox [^\n]*\n\nShows the PNG icon files an icon theme holds, and audits icon themes \\(--check\\)\\.\n' '^$' -- "$program" --help
# GLib's message, then its usual pointer to --help
to_help=$'\nRun \'glimmerbox --help\' to see a full list of available command line options\\.$'
check "unknown option"    1 '^$' "^glimmerbox: Unknown option --no-such-option$to_help" -- "$program" --no-such-option
check "missing value"     1 '^$' "^glimmerbox: Missing argument for --display$to_help" -- "$program" --display
check "unknown beside --check" 2 '^$' "^glimmerbox: Unknown option --no-such-option$to_help" -- "$program" --check --no-such-option .
# --check with its argument, its output format and its exit statuses
check "--help on --check" 0 $'--check FOLDER….*KIND<TAB>PATH<TAB>DETAIL.*Exit status: 0 .* 1 .* 2 ' '^$' -- "$program" --help
check "--help on --ignore" 0 $'  --ignore=KIND\\[,KIND…\\] .*--check FOLDER….*summary line follows on standard error' '^$' -- "$program" --help

# a folder for the window is tried before the display is opened
check "--help FOLDER"     0 $'^Usage:\n  glimmerbox \[OPTION…\] \[FOLDER\].*glimmerbox FOLDER\n  opens the window on FOLDER' '^$' -- "$program" --help
check "missing FOLDER"    2 '^$' '^glimmerbox: cannot read folder /no/such/folder: No such file or directory$' -- "$program" /no/such/folder
check "FOLDER a file"     2 '^$' "^glimmerbox: cannot read folder $program: Not a directory\$" -- "$program" "$program"
check "two FOLDERs"       2 '^$' '^glimmerbox: the window shows one FOLDER; --check takes more$' -- "$program" / /
check "readable FOLDER"   1 '^$' '^glimmerbox: cannot open display: DISPLAY is not set' -- "$program" /

# librsvg is loaded at the first SVG drawing, not with the program: with libxml2 and ICU it
# took 2.7 MiB of every start's memory
if readelf -d "$program" | grep -q 'NEEDED.*librsvg'; then
    echo "FAIL: the program links librsvg, which every start then loads"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "command line check passed"
