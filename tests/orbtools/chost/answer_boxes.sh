#!/bin/sh
# Runs the box host on an X display and answers its boxes with keys, as a
# user would: Enter (the default, Yes), Tab and Space (No), Escape (Cancel)
# on the confirm box, Enter (OK) on the error box. Expects 6, 7, 2, 1.
#     answer_boxes.sh <orbtools_box_host>     (under xvfb-run)
# Every wait gives up after about 10 s with a message, so a box that never
# shows fails the test instead of holding it until ctest's own time-out.
set -eu
# The boxes must appear on the X display, whatever platform the caller's
# environment names (CI machines often export the offscreen one).
export QT_QPA_PLATFORM=xcb
out=$(mktemp)
"$1" --answers >"$out" &
host=$!
trap 'kill "$host" 2>/dev/null || true; rm -f "$out"' EXIT

fail() {
    echo "answer_boxes: $*" >&2
    exit 1
}

# Waits until the host has printed n results.
results() {
    tries=0
    while [ "$(wc -l <"$out")" -lt "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 500 ] || fail "no result $1 within 10 s"
        sleep 0.02
    done
}

# Waits for a shown window titled $1 and prints its id.
find_box() {
    tries=0
    while :; do
        window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        kill -0 "$host" 2>/dev/null || fail "the box host ended before \"$1\" showed"
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || fail "no box \"$1\" on $DISPLAY within 10 s"
        sleep 0.1
    done
    echo "$window"
}

answer() {
    window=$(find_box "$1")
    timeout 10 xdotool windowfocus --sync "$window" || fail "the box \"$1\" did not take the focus within 10 s"
    shift
    xdotool key --delay 50 "$@"
}

answer "Подтверждение" Return
results 1
answer "Подтверждение" Tab space
results 2
answer "Подтверждение" Escape
results 3
answer "Ошибка" Return
results 4
# A watchdog ends the host if it outlives its last box by 10 s.
(sleep 10 && kill "$host") >/dev/null 2>&1 &
watchdog=$!
status=0
wait "$host" || status=$?
kill "$watchdog" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "the box host ended with status $status (143: still running 10 s after its last box)"
got=$(tr '\n' ' ' <"$out")
echo "results: $got"
[ "$got" = "6 7 2 1 " ]
