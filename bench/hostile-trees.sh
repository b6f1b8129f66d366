#!/usr/bin/env bash
# Runs the program on hostile size folders and reports, for each, when its window went idle,
# its peak memory and the most descriptors seen (bench/idle_watch):
#   plain       two icons: what start-up and an ordinary fill take
#   deep-255    4,000 levels of 255-byte folder names, one icon at the bottom
#   deep-1      20,000 levels of 1-byte names, one icon at the bottom
#   chain-1100  1,100 levels with an icon on every level, under 1,024 open files
#   sparse-16g, sparse-64g, sparse-1t
#               a 16 x 16 PNG whose header is followed by 2 GiB chunks stored as holes
#   subfolders-100k
#               a base folder of 100,000 subfolders: the size drop-down holds them all
# Each tree is bound over /usr/share/icons in a mount namespace of its own, so nothing else
# on the machine sees it; that needs root. A window not idle within WINDOW_LIMIT seconds
# (1800 unless set) is given up.
# And the window on a size folder removed while it starts (bench/idle_probe beside each
# PROGRAM, as PROGRAM_FOLDER/bench/idle_probe, opened on the folder as glimmerbox FOLDER is):
#   vanishing-window-30k, vanishing-window-100k
#               30,000 and 100,000 PNG files of equal bytes, removed (rm -rf) 50 ms after
#               the start: when the removal ended, when the window was idle, and the most
#               a timer of the window's loop came late, the longest the GUI thread was kept
#               from its loop
# And glimmerbox --check, timed from its start to its end (given up after CHECK_LIMIT
# seconds, 120 unless set):
#   vanishing-30k   30,000 PNG files of equal bytes, removed 0.1 s after the start
#   repeated-40, repeated-1000
#               a folder of 5,000 themes given 40 and 1,000 times, beside once
#   overlapping-999
#               999 of those themes and the folder holding them, beside the folder alone
#   links-1000, links-10000
#               two themes, each with 1,000 or 10,000 links to one folder of 1,000 icons of
#               the first, and in it a link back to its theme: time grows with the links, not
#               with links times icons
# And glimmerbox --check on hostile SVG files, its time and peak memory from GNU time:
#   svg-laughs  entities each ten of the one before, a billion bytes from under a KiB
#   svg-quadratic  an entity of 100 KB used 50,000 times
#   svg-nested  100,000 nested groups
#   svg-100m    a 100 MB drawing
#   svg-bomb    a .svgz that inflates to 4 GiB
#   svg-zero, svg-fifo  links to /dev/zero and to a fifo
# And the window and --check on a size folder of many PNG names (hard links to one small PNG
# file, so the tree costs no disk), beside a 16x16 folder of one icon (idle_probe --enter):
#   files-10k, files-100k, files-1m
#               10,000, 100,000 and 1,000,000 names: the window's time to idle and peak memory,
#               each per row, the first Enter on a row until the sizes window is shown and until
#               it shows its columns, the most the window's loop came late meanwhile; then
#               --check's time and peak memory, per file
#   bench/hostile-trees.sh BUILD PROGRAM... [-- TREE...]   (BUILD holds bench/idle_watch)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1; shift
programs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do programs+=("$(realpath "$1")"); shift; done
[ $# -gt 0 ] && shift
trees=("$@")
[ ${#trees[@]} -eq 0 ] && trees=(plain deep-255 deep-1 chain-1100 sparse-16g sparse-64g sparse-1t subfolders-100k
                                   vanishing-window-30k vanishing-window-100k vanishing-30k repeated-40 repeated-1000
                                   overlapping-999 links-1000 links-10000
                                   svg-laughs svg-quadratic svg-nested svg-100m svg-bomb svg-zero svg-fifo
                                   files-10k files-100k files-1m)
limit=${CHECK_LIMIT:-120}
window_limit=${WINDOW_LIMIT:-1800}
runs=${RUNS:-3}
watch=$(realpath "$build/bench/idle_watch")
icon=$here/resources/help-button.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# levels folders named name below the current folder, made in pieces shorter than PATH_MAX;
# leaves the shell in the deepest one.
descend() {
    local levels=$1 name=$2 per=$(( 3800 / (${#2} + 1) )) piece
    while [ "$levels" -gt 0 ]; do
        local n=$(( levels < per ? levels : per ))
        piece=$(printf "$name/%.0s" $(seq "$n"))
        mkdir -p "$piece"
        cd "$piece"
        levels=$(( levels - n ))
    done
}

sparse() {   # file chunks
    local file=$1 chunks=$2 at=33
    head -c 33 "$icon" >"$file"
    for _ in $(seq "$chunks"); do
        printf '\x7f\xff\xff\xffhoLe' | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
        at=$(( at + 8 + 2147483647 + 4 ))
    done
    tail -c +34 "$icon" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
}

svg_open='<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">'

repeat() {   # text count
    local text=$1 count=$2
    yes "$text" | head -n "$count" | tr -d '\n'
}

laughs() {
    printf '<?xml version="1.0"?>\n<!DOCTYPE svg [\n<!ENTITY a "aaaaaaaaaa">\n'
    local previous=a name
    for name in b c d e f g h i j; do
        printf '<!ENTITY %s "%s">\n' "$name" "$(repeat "&$previous;" 10)"
        previous=$name
    done
    printf ']>\n%s<text>&j;</text></svg>\n' "$svg_open"
}

quadratic() {
    printf '<?xml version="1.0"?>\n<!DOCTYPE svg [\n<!ENTITY r "%s">\n]>\n%s<text>' "$(repeat a 100000)" "$svg_open"
    repeat '&r;' 50000
    printf '</text></svg>\n'
}

nested() {
    printf '%s' "$svg_open"; repeat '<g>' 100000; repeat '</g>' 100000; printf '</svg>\n'
}

build_tree() {
    local tree=$work/$1
    mkdir -p "$tree/32x32"
    if [ "$1" = subfolders-100k ]; then
        (cd "$tree" && seq -f 's%06g' 0 99999 | xargs mkdir)
        echo "$tree"
        return
    fi
    (
        export -n PWD OLDPWD   # the deep trees' paths would be too long for any command's environment
        cd "$tree/32x32"
        case $1 in
        plain) cp "$icon" a.png; cp "$icon" b.png ;;
        deep-255) descend 4000 "$(printf 'n%.0s' $(seq 255))"; cp "$icon" bottom.png ;;
        deep-1) descend 20000 d; cp "$icon" bottom.png ;;
        chain-1100) for _ in $(seq 1100); do cp "$icon" level.png; mkdir d; cd d; done ;;
        sparse-16g) sparse holes.png 8 ;;
        sparse-64g) sparse holes.png 32 ;;
        sparse-1t) sparse holes.png 512 ;;
        svg-laughs) laughs >laughs.svg ;;
        svg-quadratic) quadratic >quadratic.svg ;;
        svg-nested) nested >nested.svg ;;
        svg-100m) { printf '%s<!--' "$svg_open"; head -c 100000000 /dev/zero | tr '\0' x; printf -- '--></svg>\n'; } >huge.svg ;;
        svg-bomb) head -c 4G /dev/zero | gzip -1 >bomb.svgz ;;
        svg-zero) ln -s /dev/zero zero.svg ;;
        svg-fifo) mkfifo fifo.svg ;;
        esac
    )
    echo "$tree"
}

# count PNG files of equal bytes in folder
equal_files() {
    mkdir -p "$1"
    (cd "$1" && seq -f '%g.png' "$2" | xargs -n 1000 sh -c 'tee "$@" <"$0" >/dev/null' "$icon")
}

# A folder of 5,000 themes, each with its index and two icons.
themes() {
    local i
    mkdir -p "$1"
    for i in $(seq -w 0 4999); do
        mkdir -p "$1/t$i/16x16/apps"
        printf '[Icon Theme]\nName=t%s\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n' "$i" \
            >"$1/t$i/index.theme"
        cp "$icon" "$1/t$i/16x16/apps/a.png"
        cp "$icon" "$1/t$i/16x16/apps/b$i.png"
    done
}

# Two themes of count links each into the folder of 1,000 icons of the first.
linked_themes() {   # folder count
    local t
    mkdir -p "$1/t/16x16/apps" "$1/u"
    equal_files "$1/t/16x16/apps" 1000
    ln -s .. "$1/t/16x16/apps/back"
    for t in t u; do
        printf '[Icon Theme]\nName=%s\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n' "$t" \
            >"$1/$t/index.theme"
    done
    (cd "$1/t" && seq -f 'l%g' "$2" | xargs -I{} ln -s 16x16/apps {})
    (cd "$1/u" && seq -f 'l%g' "$2" | xargs -I{} ln -s ../t/16x16/apps {})
}

# Seconds from the start of the command to its end, or "over LIMIT s"; its output is kept in
# $work/out.
timed() {
    local start end
    start=$(date +%s.%N)
    if timeout "$limit" "$@" >"$work/out" 2>&1; [ $? -eq 124 ]; then
        echo "over $limit s"
        return
    fi
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ printf "%.2f s", $2 - $1 }'
}

check_tree() {   # name program run
    local name=$1 program=$2 folder=$work/$1 args=()
    case $name in
    vanishing-window-*)
        vanishing_window "$name" "$program"
        return ;;
    vanishing-30k)
        rm -rf "$folder"
        equal_files "$folder/32x32" 30000
        local start end
        start=$(date +%s.%N)
        timeout "$limit" "$program" --check "$folder" >/dev/null 2>&1 &
        local pid=$! status=0
        sleep 0.1
        rm -rf "$folder/32x32" &
        local remover=$!
        wait "$pid" || status=$?
        end=$(date +%s.%N)
        wait "$remover"
        if [ "$status" -eq 124 ]; then echo "ended: over $limit s"; return; fi
        echo "$start $end" | awk '{ printf "ended after %.2f s\n", $2 - $1 }'
        return ;;
    repeated-40 | repeated-1000)
        [ -d "$work/themes" ] || themes "$work/themes"
        local times=${name#repeated-}
        for _ in $(seq "$times"); do args+=("$work/themes"); done
        printf 'once %s, %s times %s\n' "$(timed "$program" --check "$work/themes")" "$times" \
            "$(timed "$program" --check "${args[@]}")" ;;
    links-1000 | links-10000)
        [ -d "$folder" ] || linked_themes "$folder" "${name#links-}"
        printf '%s\n' "$(timed "$program" --check "$folder")" ;;
    overlapping-999)
        [ -d "$work/themes" ] || themes "$work/themes"
        mapfile -t args < <(ls -d "$work"/themes/t* | head -999)
        printf 'parent alone %s, with 999 of its themes %s\n' "$(timed "$program" --check "$work/themes")" \
            "$(timed "$program" --check "$work/themes" "${args[@]}")" ;;
    esac
}

# The window on files of equal bytes removed 50 ms after its start.
vanishing_window() {   # name program
    local count=${1#vanishing-window-} folder=$work/$1
    count=${count%k}000
    rm -rf "$folder"
    equal_files "$folder/32x32" "$count"
    mkdir -p "$folder/16x16"
    cp "$icon" "$folder/16x16/a.png"
    "$here/tests/run-with-x.sh" "$(dirname "$2")/bench/idle_probe" --remove "$folder/32x32" --remove-after 50 \
        "$folder/" | awk '/^removal_/ { printf "removed %.2f-%.2f s, idle %.2f s, GUI thread late at most %d ms\n",
                                         $2 / 1000, $4 / 1000, $6 / 1000, $8 }'
    rm -rf "$folder"
}

# count names of PNG files of equal bytes in folder, hard links to one file in 60,000 (a file
# system takes 65,000 links to a file at most)
linked_names() {   # folder count
    mkdir -p "$1"
    python3 -c 'import os, shutil, sys
folder, icon, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
for i in range(count):
    name = os.path.join(folder, "%d.png" % i)
    if i % 60000 == 0:
        shutil.copyfile(icon, name)
        first = name
    else:
        os.link(first, name)' "$1" "$icon" "$2"
}

# The window and --check on a size folder of many names.
many_files() {   # name program
    local count=${1#files-} folder=$work/$1
    count=${count/k/000}
    count=${count/m/000000}
    if [ ! -d "$folder" ]; then
        linked_names "$folder/32x32" "$count"
        mkdir -p "$folder/16x16"
        cp "$icon" "$folder/16x16/0.png"
    fi
    "$here/tests/run-with-x.sh" "$(dirname "$2")/bench/idle_probe" --enter --wait "$window_limit" "$folder/" |
        awk '/^idle_ns/ { for (i = 1; i < NF; i += 2) f[$i] = $(i + 1)
                          printf "idle %.2f s (%.1f us/row), peak %.0f MiB (%.0f B/row), CPU %.1f s (%.1f us/row); ",
                                 f["idle_after_ms"] / 1000, f["idle_after_ms"] * 1000 / f["rows"], f["peak_kib"] / 1024,
                                 f["peak_kib"] * 1024 / f["rows"], f["cpu_ns"] / 1e9, f["cpu_ns"] / 1e3 / f["rows"] }
             /^enter_/ { printf "Enter: shown %.1f ms, columns %.1f ms, loop late at most %.1f ms, GUI thread %.1f ms, resident +%.0f MiB; ",
                                $2 / 1e6, $4 / 1e6, $6, $8, $10 / 1024 }'
    /usr/bin/time -f '--check %e s, peak %M KiB' timeout "$limit" "$2" --check "$folder" 2>&1 >/dev/null | tail -n 1
}

echo "cores: $(nproc)"
for name in "${trees[@]}"; do
    case $name in
    vanishing-* | repeated-* | overlapping-* | links-*)
        for run in $(seq "$runs"); do
            for program in "${programs[@]}"; do
                printf '%-15s run %d  %-40s %s\n' "$name" "$run" "$program" "$(check_tree "$name" "$program")"
            done
        done
        continue ;;
    files-*)
        for run in $(seq "$runs"); do
            for program in "${programs[@]}"; do
                printf '%-10s run %d  %-40s %s\n' "$name" "$run" "$program" "$(many_files "$name" "$program")"
            done
        done
        rm -rf "${work:?}/$name"
        continue ;;
    svg-*)
        tree=$(build_tree "$name")
        for run in $(seq "$runs"); do
            for program in "${programs[@]}"; do
                printf '%-15s run %d  %-40s ' "$name" "$run" "$program"
                /usr/bin/time -f '--check %e s, peak %M KiB' timeout "$limit" "$program" --check "$tree" 2>&1 >/dev/null |
                    tail -n 1
            done
        done
        rm -rf "$tree"
        continue ;;
    esac
    tree=$(build_tree "$name")
    for run in $(seq "$runs"); do
        for program in "${programs[@]}"; do
            printf '%-11s run %d  %-40s ' "$name" "$run" "$program"
            timeout "$window_limit" unshare -m --propagation private sh -c '
                mount --bind "$1" /usr/share/icons && ulimit -n 1024 &&
                cd "$2" && exec "$3/tests/run-with-x.sh" "$4" "$5"' \
                sh "$tree" "$work" "$here" "$watch" "$program" || echo "no idle within $window_limit s"
        done
    done
    rm -rf "$tree"
done
