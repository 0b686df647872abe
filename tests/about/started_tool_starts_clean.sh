#!/usr/bin/env bash
# Runs the program as a person would, on a virtual display, with a registry hive that names a
# fixture as the system information tool: loads a page, then presses Help > About > System
# Info. The fixture notes what it got. It must hold no open descriptor but standard input,
# output and error, and exactly the environment the program was started with, although the
# program has changed its own by then (as root, the engine's sandbox switch among them).
# Usage: started_tool_starts_clean.sh PAVLON FIXTURE ENGINE_MODULE
set -euo pipefail
pavlon="$1"
fixture="$2"
module="$3"
source "$(dirname "$0")/../support/display.sh"
begin_test pavlon_pid
# The tool may still be waiting to be released.
at_test_exit() {
    touch "$work/tool/release"
    sleep 0.1
}

# The program laid out as installed, with its own hive beside it; the tool in a folder of
# its own, where it notes what it got.
mkdir -p "$work/tool"
lay_out_installed "$pavlon" "$module" "$work/prefix" "$work/tool/sysinfo"
cp "$fixture" "$work/tool/sysinfo"
printf '<title>Before System Info</title><p>a page, so that the engine is at work</p>\n' \
    >"$work/page.html"

start_desktop_session "$work"
QTWEBENGINE_CHROMIUM_FLAGS="--proxy-server=127.0.0.1:9" "$work/prefix/bin/pavlon" \
    2>"$work/stderr" &
pavlon_pid=$!

window="$(wait_for_title "$PAVLON_CAPTION")"
xdotool windowfocus "$window"
sleep 0.2
type_address "file://$work/page.html"
window="$(wait_for_title 'Before System Info')"

xdotool windowfocus "$window"
sleep 0.2
open_about
about="$(wait_for_title "$ABOUT_CAPTION")"
press_system_info "$about" "$work/tool/marker"

# Standard input, output and error as far as the program has them, and nothing else, while
# the program itself holds descriptors that are not closed on exec.
standard="$(for fd in 0 1 2; do [ -e "/proc/$pavlon_pid/fd/$fd" ] && echo "fd=$fd"; done)"
got="$(grep '^fd=' "$work/tool/marker" | sort)"
[ "$got" = "$standard" ] || fail "the tool got descriptors $(echo $got), not $(echo $standard)"
inheritable=0
for info in /proc/"$pavlon_pid"/fdinfo/*; do
    flags="$(sed -n 's/^flags:\t//p' "$info" 2>/dev/null)" || continue
    [ -n "$flags" ] && [ $((8#$flags & 02000000)) -eq 0 ] && inheritable=$((inheritable + 1))
done

# The environment that the system keeps as the program's start.
if ! cmp -s <(sort -z "$work/tool/environment") <(sort -z "/proc/$pavlon_pid/environ"); then
    echo "the tool's environment differs from the program's start (< tool, > program):"
    diff <(sort -z "$work/tool/environment" | tr '\0' '\n') \
        <(sort -z "/proc/$pavlon_pid/environ" | tr '\0' '\n') || true
    fail "the tool did not get the environment the program was started with"
fi
touch "$work/tool/release"

# The About dialog stays open after System Info; Escape closes it.
close_about || fail "Escape did not close the About dialog"
exit_by_menu "$window" "$pavlon_pid" || fail "File > Exit did not end the program well"
pavlon_pid=""
echo "the tool got $(echo $got) of the program's $inheritable descriptors not closed on exec," \
    "and the $(tr -cd '\0' <"$work/tool/environment" | wc -c) variables it was started with"
