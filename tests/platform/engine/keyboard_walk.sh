#!/usr/bin/env bash
# Works the program with the keyboard alone, as a person would, on a virtual display: Tab from
# the address box reaches the toolbar, the arrow keys move between its buttons, Enter and Space
# press them, Shift+Tab goes back, Tab walks a page's links and then leaves it. Inside a page
# F5 reloads, Alt+Left and Alt+Right go back and forward and Escape stops a load, while a page
# may keep such a key for itself.
# Usage: keyboard_walk.sh PAVLON
set -euo pipefail
pavlon="$1"
source "$(dirname "$0")/../../support/display.sh"
begin_test pavlon_pid server_pid

# Pages whose titles count the requests for them, one that keeps F5 for itself, and one held
# back for four seconds. Each links to the held one.
mkdir "$work/site"
held="<p><a href='/held.html?hold=4'>held</a></p>"
echo "<title>One @COUNT@</title>$held" >"$work/site/one.html"
echo "<title>Two @COUNT@</title>$held" >"$work/site/two.html"
echo "<title>Keeps @COUNT@</title>$held<script>addEventListener('keydown', event => {
    if (event.key == 'F5') event.preventDefault(); })</script>" >"$work/site/keeps.html"
echo "<title>Held</title>" >"$work/site/held.html"
start_page_server "$work/site"
site="http://127.0.0.1:$http_port"

start_desktop_session "$work"
QTWEBENGINE_CHROMIUM_FLAGS="--proxy-server=127.0.0.1:9" "$pavlon" 2>"$work/stderr" &
pavlon_pid=$!

title() { xdotool getwindowname "$window"; }
press() { xdotool key --clearmodifiers "$@"; sleep 0.3; }

window="$(wait_for_title "$PAVLON_CAPTION" 'start')"
xdotool windowfocus "$window"
sleep 0.2
type_address "$site/one.html"
window="$(wait_for_title 'One 1' 'the address box')"
type_address "$site/two.html"
window="$(wait_for_title 'Two 1' 'the address box')"

# Tab from the address box reaches the toolbar's first button; the arrow keys move along it.
press Tab Return
window="$(wait_for_title 'One 1' 'Enter on Back')"
press Right space
window="$(wait_for_title 'Two 1' 'Space on Forward')"

# Shift+Tab goes back to the address box.
press shift+Tab ctrl+a
xdotool type --delay 5 "$site/keeps.html"
press Return
window="$(wait_for_title 'Keeps 1' 'Shift+Tab back to the address box')"

# Tab past the toolbar into the page, which keeps F5: no reload, so the title stays.
press Tab Tab
sleep 0.5
press F5
sleep 1
[ "$(title)" = 'Keeps 1' ] || fail "F5 reloaded a page that kept the key: '$(title)'"
press alt+Left
window="$(wait_for_title 'Two [0-9]*' 'Alt+Left in the page')"
reloaded="Two $(($(title | cut -d' ' -f2) + 1))"
press F5
window="$(wait_for_title "$reloaded" 'F5 in the page')"
press alt+Right
window="$(wait_for_title 'Keeps [0-9]*' 'Alt+Right in the page')"
press alt+Left
window="$(wait_for_title "$reloaded" 'Alt+Left in the page')"

# Tab walks the page's own link; Enter follows it, Escape stops that load before it ends.
press Tab
press Return
sleep 0.5
press Escape
sleep 5
[ "$(title)" = "$reloaded" ] || fail "Escape did not stop the held load: '$(title)'"

# Past the page's last link, Tab leaves the page for the address box.
press Tab ctrl+a
xdotool type --delay 5 "$site/one.html"
press Return
window="$(wait_for_title 'One [0-9]*' 'Tab out of the page to the address box')"

exit_by_menu "$window" "$pavlon_pid" || fail "File > Exit"
pavlon_pid=""
echo "The toolbar and the page's keys worked from the keyboard alone"
