#!/usr/bin/env bash
# Runs one command under a private Xvfb with openbox as window manager, then stops both.
# Fails (never skips) when no display can be had.
set -u
command -v Xvfb >/dev/null || { echo "run-with-x: Xvfb is not installed" >&2; exit 1; }
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 number <"$fifo"
rm -f "$fifo"
if [ -z "${number:-}" ]; then
    kill "$xvfb" 2>/dev/null
    echo "run-with-x: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$number"
wm=""
if [ -z "${GLIMMER_NO_WM:-}" ]; then
    # openbox is started again should it end, so that a window manager that goes on a busy
    # machine does not fail the window tests that come after
    (
        trap 'kill "$pid" 2>/dev/null; exit 0' TERM
        started=0
        while :; do
            [ "$started" -eq 0 ] || echo "run-with-x: openbox ended; starting it again" >&2
            openbox --sm-disable >/dev/null 2>&1 &
            pid=$!
            started=1
            wait "$pid"
            sleep 0.2
        done
    ) &
    wm=$!
    # wait until the window manager has taken the screen and finished starting: it names
    # its theme and the work area only once it is ready to manage windows
    for _ in $(seq 200); do
        xprop -root _OB_THEME _NET_WORKAREA 2>/dev/null | grep -q '_NET_WORKAREA(CARDINAL)' && break
        sleep 0.05
    done
fi
"$@"
status=$?
[ -n "$wm" ] && kill "$wm" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait 2>/dev/null
exit $status
