#!/usr/bin/env bash
# The windows that pages open, the Find window and the print dialog on a display, under a
# window manager, as a person meets them: the program started with no variables of ours but the
# closed proxy. A click on a page's button opens a window of its own: a plain top-level window
# that the window manager frames, with the page's title as caption and the size the page
# asked for; a window that the opener writes shows what it wrote. Ctrl+F opens the Find window
# and Ctrl+P the print dialog, each owned by the browser window, and Escape closes them. The
# close box of the browser window ends the program with every window that pages opened, and
# leaves no process.
# Usage: page_windows.sh PAVLON
set -euo pipefail
pavlon="$1"
source "$(dirname "$0")/../../support/display.sh"
begin_test pavlon_pid server_pid

mkdir -p "$work/site"
cat >"$work/site/opener.html" <<'PAGE'
<!DOCTYPE html><title>Opener</title>
<style>html,body{margin:0;height:100%}button{width:50%;height:100%}</style>
<button onclick="window.open('opened.html', 'opened', 'width=420,height=260')">open</button><button
onclick="const w = window.open('', 'notes', 'width=300,height=200');
w.document.write('<title>Written notes</title><p>needle in the notes</p>'); w.document.close()">write</button>
<p>a needle, and another needle</p>
PAGE
printf '<!DOCTYPE html><title>Opened</title><p>opened</p>\n' >"$work/site/opened.html"
start_page_server "$work/site"
start_desktop_session "$work" 1024x768

"$pavlon" --webEngineArgs --proxy-server=127.0.0.1:9 2>"$work/stderr" &
pavlon_pid=$!
window="$(wait_for_window "$PAVLON_CAPTION" "$pavlon_pid")" || fail "no browser window"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
type_address "http://127.0.0.1:$http_port/opener.html"
window="$(wait_for_title Opener)"

# The frame that the window manager put around a window, if any.
frame_of() {
    xwininfo -id "$1" -tree 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p'
}
# The window that owns a window, as the window manager reads it (WM_TRANSIENT_FOR).
owner_of() {
    xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p'
}
# Clicks the left or the right half of the page in the browser window.
click_page() {
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 0.3
    local x=250
    [ "$1" = right ] && x=750
    xdotool mousemove --window "$window" "$x" 300 click 1
}

# A window of its own: not owned by the browser window, framed, as large as the page asked.
click_page left
opened="$(wait_for_title Opened 'after a click on the page')"
[ -z "$(owner_of "$opened")" ] || fail "the opened window is owned by $(owner_of "$opened")"
root="$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
[ -n "$(frame_of "$opened")" ] && [ "$(frame_of "$opened")" != "$root" ] ||
    fail "the window manager put no frame around the opened window"
size="$(xwininfo -id "$opened" | sed -n 's/^ *Width: //p;s/^ *Height: //p' | paste -sd x)"
[ "$size" = 420x260 ] || fail "the opened window is $size, not the 420x260 the page asked for"
wait_for_title Opener 'the browser window, after the other opened' >/dev/null

# A window that the opener writes shows what it wrote, at the size asked, and takes another
# size from the window manager (the engine ends the program if such a window's view is sized
# before its page has loaded).
click_page right
notes="$(wait_for_title "Written notes" "after a click on the page")"
size="$(xwininfo -id "$notes" | sed -n 's/^ *Width: //p;s/^ *Height: //p' | paste -sd x)"
[ "$size" = 300x200 ] || fail "the written window is $size, not the 300x200 the page asked for"
wmctrl -i -r "$notes" -e 0,-1,-1,500,350
resized() { [ "$(xwininfo -id "$notes" | sed -n 's/^ *Width: //p')" = 500 ]; }
wait_until WAIT_REACT resized || fail "the window manager could not resize the written window"
sleep 0.5
process_running "$pavlon_pid" || fail "the program ended when the written window was resized"

# The Find window and the print dialog, each owned by the browser window; Escape closes them.
owned() {
    local dialog
    dialog="$(wait_for_title "$1" "after $2")"
    [ $(($(owner_of "$dialog"))) -eq $((window)) ] ||
        fail "'$1' is not owned by the browser window ($(owner_of "$dialog"))"
    xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
    sleep 0.3
    xdotool key Escape
    wait_until WAIT_REACT not search_windows --onlyvisible --name "^$1\$" >/dev/null ||
        fail "Escape did not close '$1'"
}
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key ctrl+f
xdotool type --delay 5 needle
owned Find Ctrl+F
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key ctrl+p
owned Print Ctrl+P

# The browser window's close box ends the program, with the windows that pages opened.
wmctrl -i -c "$window"
wait_until WAIT_REACT process_ended "$pavlon_pid" || fail "the close box did not end the program"
wait "$pavlon_pid" || fail "the program ended with status $?"
pavlon_pid=""
for gone in "$opened" "$notes"; do
    xwininfo -id "$gone" >/dev/null 2>&1 && fail "window $gone outlived the program"
done
echo "a window of its own, 420x260 as asked, not owned; a written window, 300x200 as asked and" \
    "resized; Find and Print owned and closed by Escape; the close box ended everything"
