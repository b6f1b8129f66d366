#!/bin/bash
# Installs a build into a temporary prefix and checks what lands there: the program, its menu
# entry, its AppStream metainfo, its manual page and its icons.
# Usage: install_check.sh BUILD_DIR
set -u

build=${1:?usage: install_check.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The install folders as this build configured them (GNUInstallDirs), relative to the prefix.
install_dir() {
    local value
    value=$(sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null)
    echo "${value:-$2}"
}

# Prints nothing and succeeds when the command is silent and exits with 0.
silent() {
    local output
    output=$("$@" 2>&1) || { echo "$output"; return 1; }
    [ -z "$output" ] || { echo "$output"; return 1; }
}

# The page formatted by man with groff's warnings switched on; prints only the warnings.
man_warnings() {
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null
}

png_size() {
    file --brief "$1" | sed -n 's/^PNG image data, \([0-9]* x [0-9]*\),.*/\1/p'
}

if ! cmake --install "$build" --prefix "$prefix" >/dev/null; then
    echo "FAIL: cmake --install"
    exit 1
fi

bindir=$prefix/$(install_dir CMAKE_INSTALL_BINDIR bin)
datadir=$prefix/$(install_dir CMAKE_INSTALL_DATADIR share)
mandir=$prefix/$(install_dir CMAKE_INSTALL_MANDIR share/man)

program=$bindir/glimmerbox
[ -f "$program" ] && [ -x "$program" ] || fail "$program is not an executable file"

desktop=$datadir/applications/glimmerbox.desktop
if [ ! -f "$desktop" ]; then
    fail "$desktop is missing"
else
    silent desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
    grep -qx 'Exec=glimmerbox' "$desktop" || fail "$desktop does not start glimmerbox"
    grep -qx 'Icon=glimmerbox' "$desktop" || fail "$desktop does not name the glimmerbox icon"
fi

# The metainfo as software centres read it: valid to the last pedantic hint, for the
# program's version, launching the installed menu entry, showing the README's pictures.
metainfo_tag() {
    sed -n "s|^ *<$1[^>]*>\(.*\)</$1>\$|\1|p" "$metainfo"
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
metainfo=$(find "$datadir/metainfo" -name '*.metainfo.xml' 2>/dev/null)
if [ "$(wc -w <<<"$metainfo")" -ne 1 ]; then
    fail "not one metainfo file in $datadir/metainfo: $metainfo"
else
    [ "$(basename "$metainfo")" = "$(metainfo_tag id).metainfo.xml" ] || fail "$metainfo is not named after its id"
    remarks=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1)
    [ $? -eq 0 ] && [ "$remarks" = "✔ Validation was successful." ] ||
        fail "appstreamcli validate --pedantic --no-net $metainfo: $remarks"
    remarks=$(appstreamcli validate-tree --pedantic --no-net "$prefix" 2>&1) ||
        fail "appstreamcli validate-tree --pedantic --no-net: $remarks"
    [ "$(metainfo_tag launchable)" = "$(basename "$desktop")" ] || fail "$metainfo does not launch $desktop"
    grep -q "<release version=\"$version\" date=\"[0-9-]*\">" "$metainfo" || fail "$metainfo has no release $version"
    for picture in $(metainfo_tag image); do
        grep -qF "](${picture#*/main/})" "$(dirname "$0")/../README.md" ||
            fail "the screenshot $picture is not one of the README's"
    done
fi

page=$mandir/man1/glimmerbox.1
if [ ! -f "$page" ]; then
    fail "$page is missing"
else
    silent mandoc -T lint "$page" || fail "mandoc -T lint $page"
    silent man_warnings "$page" || fail "man --warnings $page"
fi

for size in 48 64 256; do
    icon=$datadir/icons/hicolor/${size}x${size}/apps/glimmerbox.png
    if [ ! -f "$icon" ]; then
        fail "$icon is missing"
    elif [ "$(png_size "$icon")" != "$size x $size" ]; then
        fail "$icon is not a $size x $size PNG: $(file --brief "$icon")"
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "install check passed"
