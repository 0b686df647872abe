#!/usr/bin/env bash
# The browser on a Wayland desktop, started as GNOME's Wayland session starts it: with
# WAYLAND_DISPLAY, the X display of the compositor's XWayland, and XDG_SESSION_TYPE=wayland.
# The program runs on XWayland: its window appears there, maximized by the compositor's
# window manager. First under weston's headless backend; then under weston's X11 backend in
# a desktop session, whose seat takes the keys typed into the session's display, where
# Alt+A, an address and Enter typed the moment the window is visible load the page. (The
# headless backend has no seat: nothing can type into its windows.)
# Usage: wayland_window.sh PAVLON
set -euo pipefail
pavlon="$1"
source "$(dirname "$0")/../../support/display.sh"
begin_test pavlon_pid weston_pid

fail() {
    echo "FAIL ($phase): $*"
    [ -f "$work/stderr" ] && cat "$work/stderr"
    [ -f "$work/weston.log" ] && tail -n 5 "$work/weston.log"
    exit 1
}

# Starts weston with the given backend and options, with XWayland; sets xwayland to the X
# display it listens on.
start_weston() {
    rm -f "$work/weston.log"
    weston --xwayland --socket=pavlon-wayland --idle-time=0 --log="$work/weston.log" "$@" \
        >/dev/null 2>&1 &
    weston_pid=$!
    xwayland=""
    wait_until WAIT_START xwayland_listens || fail "weston started no XWayland"
}
xwayland_listens() {
    xwayland="$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
        "$work/weston.log" 2>/dev/null | tail -n 1)" || true
    [ -n "$xwayland" ]
}

stop() {
    stop_process "$pavlon_pid"
    stop_process "$weston_pid"
    pavlon_pid="" weston_pid=""
}

# Starts the program in the Wayland session; sets window to its window on XWayland once it
# is visible.
start_pavlon() {
    DISPLAY="$xwayland" WAYLAND_DISPLAY=pavlon-wayland XDG_SESSION_TYPE=wayland \
        XDG_CURRENT_DESKTOP=GNOME "$pavlon" --webEngineArgs --proxy-server=127.0.0.1:9 \
        >/dev/null 2>"$work/stderr" &
    pavlon_pid=$!
    wait_until WAIT_START shown_on_xwayland "$PAVLON_CAPTION" ||
        fail "no window on XWayland within $WAIT_START seconds"
    window="$shown"
}
# Sets shown to the visible window on XWayland with this title, if there is one.
shown_on_xwayland() {
    shown="$(DISPLAY="$xwayland" search_windows --onlyvisible --name "^$1\$" | head -n 1)" ||
        true
    [ -n "$shown" ]
}
active_on_xwayland() {
    [ "$(DISPLAY="$xwayland" xdotool getactivewindow 2>/dev/null)" = "$window" ]
}

maximized_on_xwayland() {
    DISPLAY="$xwayland" window_is_maximized "$1"
}

# The session's own folders; weston runs in them as a desktop's compositor would.
start_desktop_session "$work" 1280x800

phase="headless backend"
start_weston --backend=headless-backend.so --width=1280 --height=800
start_pavlon
maximized_on_xwayland "$window" || fail "the window is not maximized"
sleep 1
maximized_on_xwayland "$window" || fail "the window did not stay maximized"
stop

phase="X11 backend"
start_weston --backend=x11-backend.so --use-pixman --width=1200 --height=740
# The compositor's own window on the session's display takes the keys.
compositor="$(sed -n 's/.*x11 output .*, window id \([0-9]*\).*/\1/p' "$work/weston.log")"
[ -n "$compositor" ] || fail "weston showed no window"
wait_until WAIT_REACT window_viewable "$compositor" || true
xdotool windowfocus --sync "$compositor"
printf '<title>Typed on Wayland</title><p>typed</p>\n' >"$work/page.html"
start_pavlon
# On Wayland the window is on the screen once the compositor has shown it and given it the
# keyboard, which its window manager tells XWayland.
wait_until WAIT_MOMENT active_on_xwayland || fail "the compositor did not activate the window"
type_address "file://$work/page.html" 0
maximized_on_xwayland "$window" || fail "the window is not maximized"
shown=""
wait_until WAIT_START shown_on_xwayland 'Typed on Wayland' || true
[ "$shown" = "$window" ] || fail "the typed address did not load in the window"
maximized_on_xwayland "$window" || fail "the window did not stay maximized"
stop
echo "on XWayland under weston (headless and X11 backends): maximized; the address typed at" \
    "once loaded"
