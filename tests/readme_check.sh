#!/bin/bash
# The README and the manual page say what is true: the README's install line names the build
# packages of the Makefile, and the examples of --check on two installed themes
# (oxygen-icon-theme, gnome-icon-theme) show lines, a summary and an exit status that the
# program gives there.
# Usage: readme_check.sh SOURCE_FOLDER PROGRAM
set -u
source=${1:?usage: readme_check.sh SOURCE_FOLDER PROGRAM}
program=${2:?usage: readme_check.sh SOURCE_FOLDER PROGRAM}
readme="$source/README.md"
manual="$source/resources/glimmerbox.1.in"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
out=$(mktemp)
err=$(mktemp)
shown=$(mktemp)
trap 'rm -f "$out" "$err" "$shown"' EXIT

# the install line against PACKAGES, as sets
sorted_words() { tr ' ' '\n' | grep -v '^$' | sort; }
install_line=$(grep -m1 '^    sudo apt-get install ' "$readme" | sed 's/^    sudo apt-get install //')
packages=$(sed -n 's/^PACKAGES *:= *//p' "$source/Makefile")
[ -n "$install_line" ] || fail "README: no install line (    sudo apt-get install ...)"
[ -n "$packages" ] || fail "Makefile: no PACKAGES"
if [ "$(sorted_words <<<"$install_line")" != "$(sorted_words <<<"$packages")" ]; then
    fail "README's install line names '$install_line', the Makefile's PACKAGES '$packages'"
fi

# check_example NAME SEPARATOR LEFT-OUT: the example in $shown, from "$ cd /usr/share/icons &&
# glimmerbox ARGUMENTS" to "$ echo $?" and the status after it; its lines' columns are
# separated by SEPARATOR. LEFT-OUT "..." means each shown line is the program's next one
# unless a line "..." stands before it; "anywhere" means lines may be left out anywhere.
# Prints the program's summary line.
check_example() {
    local name=$1 separator=$2 left_out=$3
    local command_line shown_status arguments status summary
    command_line=$(head -n1 "$shown" | sed 's/^\$ cd \/usr\/share\/icons && glimmerbox //')
    shown_status=$(tail -n1 "$shown")
    if [ -z "$command_line" ] || [ "$(tail -n2 "$shown" | head -n1)" != '$ echo $?' ]; then
        fail "$name: no example of --check on the installed themes"
        return
    fi
    read -r -a arguments <<<"$command_line"
    (cd /usr/share/icons && env -u DISPLAY timeout 60 "$program" "${arguments[@]}") >"$out" 2>"$err"
    status=$?
    [ "$status" = "$shown_status" ] || fail "$name: the example's status is $shown_status, the program's $status"
    summary=$(tail -n1 "$err")
    [[ "$summary" =~ ^glimmerbox:\ [0-9]+\ PNG\ files ]] || fail "$name: no summary line: $(head -c 300 "$err")"
    python3 - "$out" "$summary" "$shown" "$separator" "$left_out" "$name" <<'EOF' || failures=$((failures + 1))
import sys
out, summary, shown, separator, left_out, name = sys.argv[1:]
real = open(out, encoding="utf-8", errors="surrogateescape").read().split("\n")[:-1]
lines = open(shown, encoding="utf-8").read().split("\n")[1:-3]
at, skipping, bad = 0, left_out == "anywhere", []
for line in lines:
    if line == "...":
        skipping = True
        continue
    if line.startswith("glimmerbox: "):
        if line != summary:
            bad.append(f"summary shown as {line!r}, the program's is {summary!r}")
        continue
    fields = line.replace(separator, "\t")
    found = real.index(fields, at) if fields in real[at:] else -1
    if found < 0 or (found != at and not skipping):
        where = "next line" if found >= 0 else "line" if fields not in real else "line after the one above"
        bad.append(f"{line!r} is not the program's {where}")
    else:
        at = found + 1
    skipping = left_out == "anywhere"
if not skipping and at != len(real):
    bad.append(f"the program writes {len(real) - at} lines after the last shown, and no '...' says so")
for b in bad:
    print(f"FAIL: {name} example:", b)
sys.exit(1 if bad else 0)
EOF
    echo "$summary"
}

# the README's example (two spaces for each tab) and the summary as its text gives it, a line
# break there as a space
sed -n '/^    \$ cd \/usr\/share\/icons && glimmerbox --check/,/^    \$ echo \$?/{p;/^    \$ echo/{n;p}}' "$readme" |
    sed 's/^    //' >"$shown"
summary=$(check_example README "  " "...")
grep '^FAIL' <<<"$summary" && failures=$((failures + 1))
readme_summary=$(tail -n1 <<<"$summary")
if ! tr '\n' ' ' <"$readme" | tr -s ' ' | grep -qF "(\`$readme_summary\`,"; then
    fail "the README's text does not give the summary line $readme_summary"
fi

# the manual page's example (lines left out anywhere, tabs as they are) and the summary
# its text gives
sed -n '/^\$ cd \/usr\/share\/icons && glimmerbox \\-\\-check/,/^\$ echo \$?/{p;/^\$ echo/{n;p}}' "$manual" |
    sed 's/\\-/-/g; s/^\\&//' >"$shown"
summary=$(check_example "manual page" $'\t' anywhere)
grep '^FAIL' <<<"$summary" && failures=$((failures + 1))
# its text's summary is the README's example's
text_summary=$(grep -m1 '^\.RB \\(lq "glimmerbox: [0-9]* PNG files' "$manual" | sed 's/^\.RB \\(lq "//; s/" \\(rq\.$//; s/\\-/-/g')
[ "$text_summary" = "$readme_summary" ] ||
    fail "the manual page's text gives the summary '$text_summary', the program '$readme_summary'"

[ "$failures" -eq 0 ] || exit 1
echo "README and manual page check passed"
