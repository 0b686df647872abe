#!/usr/bin/env bash
# The browser window under a window manager, started as the desktop starts it, with no
# variables, on a display without a GPU. Each start: the window appears maximized; Alt+A, an address and Enter, typed the
# moment it is visible, load the page; the window is never replaced meanwhile (same window,
# same frame) and is still maximized after the page has drawn. Once: the window offers no
# minimize button and no minimize function, and restored it is 436 pixels wide, 342 plus a
# menu bar high (a client area of 6540 x 5130 twips). The program draws in software by
# itself here; the last starts draw with OpenGL, by the toolkit's own variable for it (Mesa's
# llvmpipe stands in for a GPU), the path on which the window could be replaced.
# Usage: desktop_window.sh PAVLON [STARTS [OPENGL_STARTS]]
set -euo pipefail
pavlon="$1" starts="${2:-2}" opengl_starts="${3:-1}"
source "$(dirname "$0")/../../support/display.sh"
begin_test pavlon_pid

fail() {
    echo "FAIL (start $start): $*"
    [ -f "$work/stderr" ] && cat "$work/stderr"
    exit 1
}

start_desktop_session "$work"

# The window that shows this caption now, its frame, and whether it is mapped.
visible_window() {
    search_windows --onlyvisible --name "^$1\$" | head -n 1 || true
}
frame_of() {
    xwininfo -id "$1" -tree 2>/dev/null |
        sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p' || true
}
# Fails unless the window manager keeps the window maximized.
expect_maximized() {
    window_is_maximized "$1" || fail "$2: not maximized ($(window_state "$1" | tr '\n' ' '))"
}

# The window's hints, as the window manager reads them: _MOTIF_WM_HINTS holds flags,
# functions, decorations; the minimize function is 0x8 and the minimize button 0x20, and
# bit 0x1 of either means "all but these".
check_no_minimize() {
    local hints flags functions decorations
    hints="$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | tr -d ' ')"
    IFS=, read -r flags functions decorations _ <<<"$hints"
    [ $((flags & 1)) -eq 1 ] && [ $((functions & 0x9)) -eq 0 ] ||
        fail "the window offers a minimize function (_MOTIF_WM_HINTS $hints)"
    [ $((flags & 2)) -eq 2 ] && [ $((decorations & 0x21)) -eq 0 ] ||
        fail "the window has a minimize button (_MOTIF_WM_HINTS $hints)"
    # Openbox leaves its own minimize command to every window whatever the hints say (it
    # drops only the button), so only the others are read back from it.
    local actions
    actions="$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)"
    grep -q _NET_WM_ACTION_MAXIMIZE_HORZ <<<"$actions" && grep -q _NET_WM_ACTION_CLOSE <<<"$actions" ||
        fail "the window cannot be maximized or closed: $actions"
}

# Restored, the window has its design size: 436 pixels wide and 342 high below the menu bar.
check_restored_size() {
    wmctrl -i -r "$1" -b remove,maximized_vert,maximized_horz
    wait_until WAIT_REACT not window_is_maximized "$1" ||
        fail "the window manager did not restore the window"
    sleep 0.3
    local width height
    width="$(xwininfo -id "$1" | sed -n 's/^ *Width: //p')"
    height="$(xwininfo -id "$1" | sed -n 's/^ *Height: //p')"
    [ "$width" -eq 436 ] && [ "$height" -gt $((342 + 10)) ] && [ "$height" -lt $((342 + 40)) ] ||
        fail "restored, the window is ${width}x$height, not 436 x 342 and a menu bar"
}

# The engine's renderer is told whether the GPU composites the page: not on a display whose
# OpenGL is Mesa's software rasteriser (this one), unless the user asked for OpenGL.
check_drawing_path() {
    local expected="$1" helper arguments="" path=opengl
    # The program's helpers and theirs.
    for helper in $(ps -e -o pid=,ppid= | awk -v top="$pavlon_pid" '
        { parent[$1] = $2 }
        END { for (p in parent) for (q = parent[p]; q > 1; q = parent[q]) if (q == top) print p }'); do
        arguments="$(tr '\0' ' ' <"/proc/$helper/cmdline" 2>/dev/null || true) "
        [[ "$arguments" == *" --type=renderer "* ]] && break
    done
    [[ "$arguments" == *" --type=renderer "* ]] || fail "the engine runs no renderer"
    [[ "$arguments" == *" --disable-gpu-compositing "* ]] && path=software
    [ "$path" = "$expected" ] || fail "the engine draws with $path, not $expected"
}

# The window with the program's caption, once visible; and once the active window.
window_shown() {
    window="$(visible_window "$PAVLON_CAPTION")"
    [ -n "$window" ]
}
window_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]
}
# Notes in seen the visible window with the caption or title given and the window's frame.
note_window() {
    seen+="$(visible_window "$1") $(frame_of "$window")"$'\n'
}
# Notes the window before the page's title or with it, until the title shows.
note_until_loaded() {
    note_window "($PAVLON_CAPTION|$title)"
    [ -n "$(visible_window "$title")" ]
}

run_start() {
    local path="$1"
    shift
    local variables=("$@") page="$work/page$start.html" title="Typed page $start"
    printf '<title>%s</title><p>typed</p>\n' "$title" >"$page"
    env "${variables[@]}" "$pavlon" --webEngineArgs --proxy-server=127.0.0.1:9 \
        2>"$work/stderr" &
    pavlon_pid=$!

    local window=""
    wait_until WAIT_START window_shown || fail "no window within $WAIT_START seconds"
    # As a person who starts typing as soon as the window is there: once the window manager
    # has made it the active window, which it does as it shows it.
    wait_until WAIT_MOMENT window_active || fail "the window manager did not activate the window"
    type_address "file://$page" 0
    local frame
    frame="$(frame_of "$window")"
    expect_maximized "$window" "when it appeared"

    # Until the page's title shows, and a second after, it stays the same window in the same
    # frame: a replaced window would come back in a new frame.
    local seen=""
    wait_until WAIT_START note_until_loaded ||
        fail "the typed address did not load within $WAIT_START seconds"
    keep_doing 1 note_window "$title"
    seen="$(sort -u <<<"$seen" | grep -v '^ *$')"
    [ "$seen" = "$window $frame" ] || fail "the window was replaced: $(tr '\n' ' ' <<<"$seen")"
    expect_maximized "$window" "after the page had drawn"
    check_drawing_path "$path"

    if [ "$start" -eq 1 ]; then
        check_no_minimize "$window"
        check_restored_size "$window"
    fi
    exit_by_menu "$window" "$pavlon_pid" || fail "File > Exit did not end the program well"
    pavlon_pid=""
}

start=0
for _ in $(seq "$starts"); do
    start=$((start + 1))
    run_start software
done
for _ in $(seq "$opengl_starts"); do
    start=$((start + 1))
    run_start opengl QSG_RHI_BACKEND=opengl
done
echo "$start starts ($opengl_starts with OpenGL, the others in software by themselves): maximized at once and after drawing, never" \
    "replaced, the address typed at once loaded every time; no minimize button or function," \
    "restored to 436 x 342 and a menu bar"
