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

# --lookup NAME FOLDER: its table, its statuses and its wrong arguments
themes=$(mktemp -d)
trap 'rm -f "$out" "$err"; rm -rf "$themes"' EXIT
mkdir -p "$themes/T/16x16/apps"
printf '[Icon Theme]\nName=T\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\nType=Fixed\n' >"$themes/T/index.theme"
: >"$themes/T/16x16/apps/x.png"
check "--help on --lookup" 0 $'  --lookup=NAME .*--size=N .*--scale=N .*--search-path=DIR .*glimmerbox --lookup NAME FOLDER\n' '^$' -- "$program" --help
check "--lookup"          0 $'^x from .*/T/: the file each toolkit returns.*\nsize  scale  GTK 2 .*\n24    1      16x16/apps/x.png \\(scaled from 16\\)  16x16/apps/x.png \\(scaled from 16\\)' '^$' -- "$program" --lookup x --size=24 --scale=1 --search-path="$themes" "$themes/T"
check "--lookup json"     0 $'^\\{"size": 16, "scale": 2, "toolkit": "GTK 2", "file": null, "scaled_from": null\\}\n\\{"size": 16, "scale": 2, "toolkit": "GTK 3", "file": ".*/T/16x16/apps/x.png", "scaled_from": 16\\}' '^$' -- "$program" --lookup=x --size=16 --scale=2 --format=json --search-path="$themes" "$themes/T"
check "--lookup not found" 1 '^y: no toolkit finds this icon in .*/T/, its parents or hicolor$' '^$' -- "$program" --lookup y --search-path="$themes" "$themes/T"
check "--lookup no theme" 1 '^x: no toolkit finds this icon in .*/T/16x16/, its parents or hicolor$' '^glimmerbox: .*/T/16x16/index.theme is missing: the toolkits look in hicolor alone$' -- "$program" --lookup x --search-path="$themes" "$themes/T/16x16"
check "--lookup no FOLDER" 2 '^$' '^glimmerbox: --lookup takes one NAME and one FOLDER, the theme.s folder$' -- "$program" --lookup x
check "--lookup missing FOLDER" 2 '^$' '^glimmerbox: cannot read folder /no/such/folder: No such file or directory$' -- "$program" --lookup x /no/such/folder
check "--lookup bad size" 2 '^$' '^glimmerbox: --size=0 is not a whole number from 1 to 4096$' -- "$program" --lookup x --size=0 "$themes/T"
check "--lookup bad scale" 2 '^$' '^glimmerbox: --scale=2x is not a whole number from 1 to 16$' -- "$program" --lookup x --scale=2x "$themes/T"
check "--lookup bad format" 2 '^$' '^glimmerbox: --lookup writes --format=text or json, not sarif$' -- "$program" --lookup x --format=sarif "$themes/T"
check "--lookup and --check" 2 '^$' '^glimmerbox: --lookup and --check are two commands; give one of them$' -- "$program" --lookup x --check "$themes/T"
check "unknown beside --lookup" 2 '^$' "^glimmerbox: Unknown option --no-such-option$to_help" -- "$program" --lookup x --no-such-option "$themes/T"

[ "$failures" -eq 0 ] || exit 1
echo "command line check passed"
