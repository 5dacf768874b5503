#!/bin/sh
# Runs the box host on an X display and answers its boxes with keys, as a
# user would: Enter (the default, Yes), Tab and Space (No), Escape (Cancel)
# on the confirm box, Enter (OK) on the error box. Expects 6, 7, 2, 1.
#     answer_boxes.sh <orbtools_box_host>     (under xvfb-run)
set -eu
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$1" --answers >"$out" &
host=$!

# Waits until the host has printed n results.
results() {
    tries=0
    while [ "$(wc -l <"$out")" -lt "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 1000 ] || { echo "no answer $1"; kill "$host"; exit 1; }
        sleep 0.02
    done
}

answer() {
    window=$(xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)
    xdotool windowfocus --sync "$window"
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
wait "$host"
got=$(tr '\n' ' ' <"$out")
echo "results: $got"
[ "$got" = "6 7 2 1 " ]
