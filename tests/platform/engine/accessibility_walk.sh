#!/usr/bin/env bash
# Runs the program as a person with a screen reader would: in a desktop session whose
# accessibility bus is switched on through the session bus, as a desktop does (the IsEnabled
# property of org.a11y.Status on org.a11y.Bus), and the program started with no variable of
# its own or of the toolkit's. accessibility_walk.py then walks its accessibility tree over
# AT-SPI and presses buttons through it; accessibility_page.py reads a page, follows its link
# and reads the page of a window that it opens.
# Usage: accessibility_walk.sh PAVLON
set -euo pipefail
pavlon="$1"
source "$(dirname "$0")/../../support/display.sh"
begin_test pavlon_pid server_pid

start_desktop_session "$work"

# A page with what a screen reader reads out, a link and a button that opens a window.
mkdir -p "$work/site"
cat >"$work/site/article.html" <<'PAGE'
<!DOCTYPE html><html lang=en><title>Article</title><h1>Reading aloud</h1>
<p>First paragraph of the page.</p><p><a href="next.html">Next page</a></p>
<label>Your name <input></label>
<button onclick="window.open('notes.html', 'notes', 'width=400,height=300')">Open the notes</button>
PAGE
printf '<!DOCTYPE html><title>Next</title><h1>Arrived</h1>\n' >"$work/site/next.html"
printf '<!DOCTYPE html><title>Notes</title><h1>In a window of its own</h1>\n' >"$work/site/notes.html"
start_page_server "$work/site"

# The session bus starts the accessibility bus's launcher on this first call.
a11y() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties."$1" string:org.a11y.Status string:IsEnabled "${@:2}"
}
a11y Set variant:boolean:true >/dev/null || fail "could not switch accessibility on"
a11y Get | grep -q 'boolean true' || fail "accessibility did not switch on"

# None of the toolkit's own switches for accessibility: the program must follow the bus.
env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON -u QT_ACCESSIBILITY \
    QTWEBENGINE_CHROMIUM_FLAGS="--proxy-server=127.0.0.1:9" "$pavlon" 2>"$work/stderr" &
pavlon_pid=$!
window="$(wait_for_window "$PAVLON_CAPTION")" || fail "the window did not open"
xdotool windowfocus "$window"
sleep 0.2

# The Debian interpreter, whose package the AT-SPI client is.
/usr/bin/python3 "$(dirname "$0")/accessibility_walk.py" "$PAVLON_CAPTION" "$ABOUT_CAPTION" \
    "$PAVLON_TITLE" "$PAVLON_RELEASE" "$PAVLON_CONTACT" || fail "the accessibility walk"

window="$(wait_for_window 'Pavlon Home')" || fail "the window lost its title"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
type_address "http://127.0.0.1:$http_port/article.html"
window="$(wait_for_window 'Article')" || fail "the page did not load"
/usr/bin/python3 "$(dirname "$0")/accessibility_page.py" || fail "the page over AT-SPI"

window="$(wait_for_window 'Next')" || fail "the window lost its title"
exit_by_menu "$window" "$pavlon_pid" || fail "File > Exit"
pavlon_pid=""
