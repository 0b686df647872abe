# For the shell tests that run the program as a person would: in a desktop session of its
# own, worked with the keys a person presses. Sourced, not run.

# The program's names and captions as the build gives them (PAVLON_CAPTION, the browser
# window's before a page names it, ABOUT_CAPTION, and the rest of release.sh.in): the
# build's release.sh, which the test's environment names (tests/CMakeLists.txt) and the
# program is started without.
if [ -z "${PAVLON_RELEASE_SH:-}" ]; then
    echo "display.sh: PAVLON_RELEASE_SH names no release.sh of a build; run the test by ctest" >&2
    exit 1
fi
source "$PAVLON_RELEASE_SH"
unset PAVLON_RELEASE_SH

# Ends the run as failed: says why, followed by what the program printed (the caller's
# $work/stderr), on standard error. A script that says more defines its own after sourcing.
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/stderr" ] && cat "$work/stderr" >&2
    exit 1
}

session_pids=()

# Starts Xvfb on the first free display number and exports DISPLAY once a client reaches it.
start_display() {
    local work="$1" screen="$2"
    # Without -noreset the server starts over when its last client leaves, such as the check
    # below, and refuses the window manager that connects in that moment.
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" \
        >/dev/null 2>&1 &
    session_pids+=($!)
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "the virtual display did not start"; return 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "no client reaches the virtual display $DISPLAY"
    return 1
}

# Starts what a desktop session has: an X server on a free display (Xvfb, which writes the
# number it picked to descriptor 3), a window manager (openbox), a private session bus and a
# private runtime folder. HOME goes under the given folder too. Exports DISPLAY,
# DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR and HOME; end_desktop_session ends each part by
# its own process id. Call it from an EXIT trap that begins with "set +e", so that a step of
# the clean-up that fails leaves none of the others undone: it is safe before the session has
# started.
# Interrupted (Ctrl+C) or terminated, the caller exits as it would otherwise, so that its
# EXIT trap runs: the bus has left the caller's process group and would outlive it.
# Usage: start_desktop_session WORK [WIDTHxHEIGHT]
start_desktop_session() {
    local work="$1" screen="${2:-1024x768}"
    trap 'exit 130' INT
    trap 'exit 143' TERM
    start_display "$work" "$screen" || return 1
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$HOME" && mkdir -m 0700 "$XDG_RUNTIME_DIR"

    # The bus prints its address, then its process id, and forks into the background.
    local bus
    bus="$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 \
        --address="unix:path=$XDG_RUNTIME_DIR/bus")" || { echo "no session bus"; return 1; }
    export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")"
    session_pids+=("$(sed -n 2p <<<"$bus")")

    # The window manager owns the screen once it has set _NET_SUPPORTING_WM_CHECK on the root.
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    local wm=$!
    session_pids+=($wm)
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 $wm 2>/dev/null || break
        sleep 0.1
    done
    echo "the window manager did not start on $DISPLAY: $(tr '\n' ' ' <"$work/openbox.log")"
    return 1
}

end_desktop_session() {
    [ ${#session_pids[@]} -gt 0 ] || return 0
    # The window manager and the bus first, the display they talk to last.
    local i
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        stop_process "${session_pids[$i]}"
    done
    session_pids=()
}

# Ends a process that the caller started and waits until it is gone: SIGTERM, and SIGKILL
# after five seconds. An empty id is skipped, so that an EXIT trap may name a process that was
# never started or has already been waited for; set such ids to "" once their process ends,
# or a later one could take the number.
stop_process() {
    local pid="${1:-}" _
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        process_running "$pid" || break
        sleep 0.1
    done
    if process_running "$pid"; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

# Whether the process runs: neither gone nor a zombie waiting for its parent to reap it.
process_running() {
    local stat
    stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
    [[ "$stat" != *") Z "* ]]
}

# Prints the ids of the windows that `xdotool search` finds with these options, one a line;
# fails when it finds none. xdotool walks the whole window tree and, when a window goes while
# it walks, stops with an X error and prints nothing: the program's short-lived windows that
# are never mapped (the toolkit makes and drops several as it starts to draw with OpenGL) do
# that now and then. Such a walk is made again, so that "no window" means none.
# Usage: search_windows XDOTOOL_SEARCH_OPTION...
search_windows() {
    local found attempt
    for ((attempt = 0; attempt < 10; attempt++)); do
        if found="$(xdotool search "$@" 2>&1)"; then
            grep -E '^[0-9]+$' <<<"$found" || true
            return 0
        fi
        [[ "$found" == *"X Error"* ]] || return 1
    done
    echo "xdotool search $*: $found" >&2
    return 1
}

# Prints the id of the visible window with exactly this title, waiting for it up to 20
# seconds; fails if none comes. The id must stay the same for half a second, so that a window
# the toolkit replaces while it appears is not taken for the one that stays.
wait_for_window() {
    local title="$1" id="" seen="" since=0
    for _ in $(seq 200); do
        id="$(search_windows --onlyvisible --name "^$title\$" | head -n 1)" || id=""
        if [ -n "$id" ] && [ "$id" = "$seen" ]; then
            since=$((since + 1))
            [ "$since" -ge 5 ] && break
        else
            seen="$id"
            since=0
        fi
        sleep 0.1
    done
    [ -n "$id" ] && [ "$since" -ge 5 ] || return 1
    echo "$id"
}

# As wait_for_window, but a window that does not come fails the run, saying which title, after
# what the caller says (if anything) of where it was.
# Usage: wait_for_title TITLE [WHERE]
wait_for_title() {
    wait_for_window "$1" || fail "${2:+$2: }no window titled '$1'"
}

# Prints the window's state as the window manager keeps it (_NET_WM_STATE), one atom a line.
window_state() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed -n 's/^_NET_WM_STATE(ATOM) = //p' |
        tr ',' '\n' | sed 's/^ *//'
}

# Succeeds when the window manager keeps the window maximized both ways.
window_is_maximized() {
    local state
    state="$(window_state "$1")"
    grep -qx _NET_WM_STATE_MAXIMIZED_VERT <<<"$state" &&
        grep -qx _NET_WM_STATE_MAXIMIZED_HORZ <<<"$state"
}

# Types an address into the focused browser window as a person does: Alt+A into the address
# box, Ctrl+A over what it holds, the address (DELAY_MS between keys, 5 by default), Enter.
# Usage: type_address ADDRESS [DELAY_MS]
type_address() {
    xdotool key --clearmodifiers alt+a ctrl+a
    xdotool type --delay "${2:-5}" "$1"
    xdotool key Return
}

# Opens Help > About with the keyboard in the focused browser window.
open_about() {
    xdotool key --clearmodifiers alt+h
    sleep 0.3
    xdotool key a
}

# Chooses File > Exit with the keyboard in the given window, then waits up to ten seconds for
# the program with the given process id (a child of this shell) to end. Fails, saying why,
# unless it ended and ended well.
exit_by_menu() {
    local window="$1" pid="$2"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 0.2
    xdotool key --clearmodifiers alt+f
    sleep 0.3
    xdotool key x
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the program is still running after File > Exit"
        return 1
    fi
    wait "$pid" || { echo "the program ended with status $?"; return 1; }
}

# Lays the program out as installed under PREFIX: the program, its engine's module where the
# program loads it from (as the build tree has it) and a hive that names TOOL as the System
# Info tool.
# Usage: lay_out_installed PAVLON MODULE PREFIX TOOL
lay_out_installed() {
    local pavlon="$1" module="$2" prefix="$3" tool="$4" place
    mkdir -p "$prefix/bin" "$prefix/share/pavlon"
    cp "$pavlon" "$prefix/bin/pavlon"
    place="$(realpath --relative-to="$(dirname "$pavlon")" "$module")"
    mkdir -p "$(dirname "$prefix/bin/$place")"
    cp "$module" "$prefix/bin/$place"
    printf 'Windows Registry Editor Version 5.00\r\n\r\n%s\r\n"PATH"="%s"\r\n' \
        '[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO]' "$tool" \
        >"$prefix/share/pavlon/registry.reg"
}
