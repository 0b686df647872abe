#!/usr/bin/env bash
# The web view's dialogs on a display, under a window manager, as a person meets them: the
# program started with no variables of ours but the closed proxy, in a desktop session with
# fresh home and XDG folders. A file handed over by a page is saved where the person types,
# byte for byte, with a progress window; a page's alert, a sign-in, the question before
# another program opens a link (No by default; Yes starts the desktop's program for it), the
# file dialog of a page's file input: each is a window owned by the browser window. A page's
# full screen fills the screen, and Escape or the window manager's close brings the window
# back maximized. Downloads ended by File > Exit, the close box and SIGTERM leave nothing
# behind, and the run writes nothing but the saved file.
# Usage: page_dialogs.sh PAVLON PAGE_SERVER
set -euo pipefail
pavlon="$1" page_server="$2"
source "$(dirname "$0")/../../support/display.sh"
begin_test pavlon_pid server_pid

# The server runs with the caller's environment, before the fresh folders are set.
"$page_server" "$work/served.bin" >"$work/port" 2>"$work/server.log" &
server_pid=$!
wait_until WAIT_REACT test -s "$work/port" || true
port="$(head -n 1 "$work/port")"
[ -n "$port" ] || fail "the page server did not start: $(cat "$work/server.log")"
site="http://127.0.0.1:$port"

start_desktop_session "$work"
use_fresh_folders
mkdir -p "$HOME/Downloads" "$XDG_DATA_HOME/applications"
downloads="$HOME/Downloads"

# The person's program for pavlontest: links, as the desktop knows it; it notes what it got.
cat >"$work/handler.sh" <<HANDLER
#!/bin/sh
printf '%s\n' "\$1" >"$work/opened"
HANDLER
chmod +x "$work/handler.sh"
printf '[Desktop Entry]\nType=Application\nName=Test handler\nExec=%s %%u\nMimeType=x-scheme-handler/pavlontest;\n' \
    "$work/handler.sh" >"$XDG_DATA_HOME/applications/pavlontest-handler.desktop"
printf '[Default Applications]\nx-scheme-handler/pavlontest=pavlontest-handler.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"
printf 'Dear reader\n' >"$work/letter.txt"

listing() { find "${folders[@]}" -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort; }
before="$(listing)"

start_pavlon() {
    "$pavlon" --webEngineArgs --proxy-server=127.0.0.1:9 2>>"$work/stderr" &
    pavlon_pid=$!
    window="$(wait_for_window "$PAVLON_CAPTION")" || fail "no browser window"
}
# Types an address into the address box and waits for the page's title.
open_page() {
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    type_address "$site$1" 2
    window="$(wait_for_window "$2")" || fail "no page titled '$2'"
}
# Every test page is one button as large as the page.
click_page() {
    sleep 0.3
    xdotool mousemove --window "$window" 500 400 click 1
}
# Waits for the dialog with this title and checks that the browser window owns it.
owned_dialog() {
    local dialog owner
    dialog="$(wait_for_window "$1")" || fail "no window titled '$1'"
    owner="$(xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')"
    [ -n "$owner" ] && [ $((owner)) -eq $((window)) ] ||
        fail "'$1' is not owned by the browser window (${owner:-no owner})"
    xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
    sleep 0.2
    echo "$dialog"
}
gone() {
    wait_until WAIT_REACT not search_windows --onlyvisible --name "^$1\$" >/dev/null ||
        fail "'$1' is still open"
}
save_as() {
    owned_dialog 'Save File' >/dev/null
    xdotool key ctrl+a
    xdotool type --delay 2 "$1"
    xdotool key Return
}
wait_for_file() {
    wait_until WAIT_START test -e "$1" || fail "no $1"
}

start_pavlon

# A file handed over: saved where the person says, byte for byte, with its progress window.
open_page /files Files
click_page
save_as "$downloads/saved.bin"
owned_dialog 'Saving saved.bin' >/dev/null
wait_until WAIT_TRANSFER cmp -s "$downloads/saved.bin" "$work/served.bin" ||
    fail "the saved file is not what was served"

# A page's alert.
open_page /alert Alerting
click_page
owned_dialog 'The page at 127.0.0.1 says' >/dev/null
xdotool key Return
gone 'The page at 127.0.0.1 says'

# A sign-in.
open_page /members 'Members|Alerting'
owned_dialog 'Sign In' >/dev/null
xdotool type --delay 2 ann
xdotool key Tab
xdotool type --delay 2 secret
xdotool key Return
window="$(wait_for_window Members)" || fail "the sign-in did not let the page in"

# Another program's link: No is the default; Yes starts the desktop's program for it.
open_page /mail Mail
click_page
owned_dialog Pavlon >/dev/null
xdotool key Return
gone Pavlon
sleep 1
[ ! -e "$work/opened" ] || fail "the link was opened although the person said No"
click_page
owned_dialog Pavlon >/dev/null
xdotool key alt+y
wait_for_file "$work/opened"
[ "$(cat "$work/opened")" = "pavlontest:hello" ] || fail "the program got $(cat "$work/opened")"

# Full screen, and back to the maximized window by Escape and by the window manager's close
# (Alt+F4), after which the page in the window takes a click again.
full=""
full_screen_shown() {
    local candidate
    full=""
    for candidate in $(search_windows --onlyvisible --name '^Video$'); do
        window_state "$candidate" | grep -qx _NET_WM_STATE_FULLSCREEN && full="$candidate"
    done
    [ -n "$full" ]
}
wait_for_full_screen() {
    wait_until WAIT_REACT full_screen_shown ||
        fail "the page's full screen request showed no full-screen window"
    [ "$full" != "$window" ] || fail "the browser window itself went full screen"
}
left_full_screen() {
    wait_until WAIT_REACT not window_viewable "$full" || fail "$1 did not leave full screen"
    window_is_maximized "$window" || fail "after full screen by $1 the window is not maximized"
}
escape_full_screen() {
    xdotool windowactivate --sync "$full" 2>/dev/null || true
    sleep 0.3
    xdotool key Escape
}
open_page /video Video
click_page
wait_for_full_screen
escape_full_screen
left_full_screen Escape
click_page
wait_for_full_screen
wmctrl -i -c "$full"
left_full_screen "the window manager's close"
click_page
wait_for_full_screen
escape_full_screen
left_full_screen "Escape after the window manager's close"

# A page's file input.
open_page /upload Upload
click_page
owned_dialog 'Choose File' >/dev/null
xdotool key ctrl+a
xdotool type --delay 2 "$work/letter.txt"
xdotool key Return
window="$(wait_for_window 'Got letter.txt')" || fail "the page did not get the chosen file"

# Downloads under way when the program ends: by File > Exit, by the close box, by SIGTERM.
for ending in exit close term; do
    open_page /slow-files 'Slow files'
    click_page
    save_as "$downloads/$ending.bin"
    wait_for_file "$downloads/$ending.bin.download"
    if [ "$ending" = exit ]; then
        exit_by_menu "$window" "$pavlon_pid" || fail "File > Exit did not end the program well"
    else
        if [ "$ending" = close ]; then wmctrl -i -c "$window"; else kill -TERM "$pavlon_pid"; fi
        wait_until WAIT_REACT process_ended "$pavlon_pid" ||
            fail "ended by $ending, the program is still running"
        status=0
        wait "$pavlon_pid" || status=$?
        # SIGTERM ends it as that signal ends a program.
        expected=0
        [ "$ending" = term ] && expected=143
        [ "$status" -eq "$expected" ] || fail "ended by $ending, the program's status was $status"
    fi
    pavlon_pid=""
    left="$(ls "$downloads" | grep "^$ending" || true)"
    [ -z "$left" ] || fail "ended by $ending, a download left $left"
    [ "$ending" = term ] || start_pavlon
done

written="$(diff <(echo "$before") <(listing) | grep '^[<>]' || true)"
[ "$written" = "> f $downloads/saved.bin" ] || {
    echo "the run changed these (< gone, > new), not just the saved file:"
    echo "$written"
    exit 1
}
echo "saved 20 MiB byte for byte; save, progress, alert, sign-in, other program's question," \
    "file choosing: each owned by the browser window; full screen and back maximized;" \
    "downloads ended by Exit, the close box and SIGTERM left nothing; nothing else written"
