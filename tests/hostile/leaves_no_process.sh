#!/usr/bin/env bash
# Runs a program in a session of its own and, once it has ended, checks that nothing of that
# session is still running: every process that it started, directly or not (the engine's
# helpers, programs it launched), must have ended with it. A process that starts a session of
# its own escapes this check; neither the engine nor the program's launcher does.
set -euo pipefail
source "$(dirname "$0")/../support/display.sh"

# In a script without job control a background job leads no process group, so setsid runs the
# program itself, whose process id then is its session's id.
setsid "$@" &
program=$!
status=0
wait "$program" || status=$?
if [ "$status" -ne 0 ]; then
    echo "$1 ended with status $status"
    exit "$status"
fi

# Zombies waiting for their reaper count as ended.
left=""
session_ended() {
    left="$(ps -e -o pid=,sid=,stat=,args= | awk -v sid="$program" '$2 == sid && $3 !~ /^Z/')"
    [ -z "$left" ]
}
if ! wait_until WAIT_REACT session_ended; then
    echo "processes left running after the program ended:"
    echo "$left"
    kill $(awk '{ print $1 }' <<<"$left") 2>/dev/null || true
    exit 1
fi
echo "no process of the program's session is left"
