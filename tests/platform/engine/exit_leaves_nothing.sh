#!/usr/bin/env bash
# Runs the program as a person would, on a virtual display: loads a page by typing its
# address, then chooses File > Exit with the keyboard. The program must end, and so must
# every engine helper process it started.
set -euo pipefail
pavlon="$1"
source "$(dirname "$0")/../../support/display.sh"
begin_test pavlon_pid

start_desktop_session "$work"

printf '<title>Exit fixture</title><p>fixture</p>\n' >"$work/page.html"
# Started as a desktop starts it; the one switch keeps the engine off the outside network.
"$pavlon" --webEngineArgs --proxy-server=127.0.0.1:9 2>"$work/stderr" &
pavlon_pid=$!

window="$(wait_for_title "$PAVLON_CAPTION")"
xdotool windowfocus "$window"; sleep 0.2
type_address "file://$work/page.html"
window="$(wait_for_title 'Exit fixture')"

helpers="$(pgrep -P "$pavlon_pid" || true)"
[ -n "$helpers" ] || { echo "the engine started no helper process"; exit 1; }

exit_by_menu "$window" "$pavlon_pid"
pavlon_pid=""

# A helper still running a few seconds on is left behind.
left=""
helpers_ended() {
    left=""
    for pid in $helpers; do process_running "$pid" && left="$left $pid"; done
    [ -z "$left" ]
}
if ! wait_until WAIT_REACT helpers_ended; then
    echo "engine helpers left running:$left"
    exit 1
fi
echo "File > Exit ended the program and its $(echo $helpers | wc -w) engine helper processes"
