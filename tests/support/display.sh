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

# This folder, with the helpers that the scripts share.
support_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Ends the run as failed: says why, followed by what the program printed (the caller's
# $work/stderr), on standard error. A script that says more defines its own after sourcing.
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/stderr" ] && cat "$work/stderr" >&2
    exit 1
}

# Begins a test: makes its scratch folder, $work, and sets the EXIT trap that ends, in this
# order, the processes whose ids the named variables hold by then, calls the test's own
# at_test_exit if it defines one, ends the desktop session and removes $work. The named
# variables start empty.
# Usage: begin_test [PID_VARIABLE...]
begin_test() {
    work="$(mktemp -d)"
    test_processes=("$@")
    local name
    for name in "$@"; do
        printf -v "$name" '%s' ''
    done
    trap 'set +e; end_test' EXIT
}
end_test() {
    local name
    for name in "${test_processes[@]}"; do
        stop_process "${!name}"
    done
    if declare -F at_test_exit >/dev/null; then
        at_test_exit
    fi
    end_desktop_session
    rm -rf "$work"
}

# Serves the folder's pages on 127.0.0.1 with page_server.py, over http and, given a
# certificate and its key, over https too, with the caller's environment; its log is
# $work/server.log. Sets server_pid, and http_port (and https_port) once it listens; fails the
# run if it does not.
# Usage: start_page_server FOLDER [CERTIFICATE KEY]
start_page_server() {
    python3 -u "$support_dir/page_server.py" "$@" >"$work/server.log" 2>&1 &
    server_pid=$!
    local last=http
    [ $# -gt 1 ] && last=https
    wait_until WAIT_REACT grep -q "^$last " "$work/server.log" || true
    http_port="$(sed -n 's/^http \([0-9]*\)$/\1/p' "$work/server.log")"
    https_port="$(sed -n 's/^https \([0-9]*\)$/\1/p' "$work/server.log")"
    [ -n "$http_port" ] && { [ "$last" = http ] || [ -n "$https_port" ]; } ||
        fail "the loopback server did not start: $(cat "$work/server.log")"
}

# Points the XDG folders and the temporary folder at fresh, empty folders under $work, after
# start_desktop_session has done so with the home and the runtime folder; lists all of them,
# the places where the program could write, in the array folders.
use_fresh_folders() {
    export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
    export XDG_STATE_HOME="$work/state" TMPDIR="$work/tmp"
    folders=("$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
        "$XDG_RUNTIME_DIR" "$TMPDIR")
    mkdir -p "${folders[@]}"
    chmod 0700 "$XDG_RUNTIME_DIR"
}

# How long the scripts wait, in seconds, by what they wait for; wait_until looks every
# WAIT_INTERVAL seconds.
WAIT_MOMENT=3     # a window manager's answer as a window shows: making it the active window
WAIT_REACT=15     # what was just asked for: a window restored, closed or gone, a process
                  # ending or starting, a file or a server's line appearing
WAIT_START=30     # something coming up: a display, a window manager, a window; a page loading
WAIT_TRANSFER=60  # a download of some megabytes
WAIT_INTERVAL=0.02

# Runs the command every WAIT_INTERVAL seconds until it succeeds, for at most the seconds of
# the named timeout; fails if it never did. The command runs at least once, in this shell, so
# that what it sets stays set.
# Usage: wait_until WAIT_NAME COMMAND [ARGUMENT...]
wait_until() {
    local seconds="${!1}"
    shift
    local deadline=$(($(now_us) + seconds * 1000000))
    until "$@"; do
        [ "$(now_us)" -lt "$deadline" ] || return 1
        sleep "$WAIT_INTERVAL"
    done
}

# Runs the command every WAIT_INTERVAL seconds for the given seconds, whatever it returns.
# Usage: keep_doing SECONDS COMMAND [ARGUMENT...]
keep_doing() {
    local until=$(($(now_us) + $1 * 1000000))
    shift
    while [ "$(now_us)" -lt "$until" ]; do
        "$@" || true
        sleep "$WAIT_INTERVAL"
    done
}

# The time in microseconds, from bash's clock (whatever the decimal point of the locale).
now_us() {
    echo "${EPOCHREALTIME//[!0-9]/}"
}

# Succeeds when the command fails: wait_until not window_is_maximized "$window".
not() {
    ! "$@"
}

session_pids=()

# Starts Xvfb on the first free display number and exports DISPLAY once a client reaches it.
start_display() {
    local work="$1" screen="$2"
    # Without -noreset the server starts over when its last client leaves, such as the check
    # below, and refuses the window manager that connects in that moment. In a session of its
    # own, so that Ctrl+C in the caller's terminal does not reach it (an X server ends on
    # SIGINT even when started ignoring it): the caller ends it, after the program.
    setsid Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" \
        >/dev/null 2>&1 &
    session_pids+=($!)
    wait_until WAIT_START test -s "$work/display" ||
        { echo "the virtual display did not start"; return 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    wait_until WAIT_REACT display_answers && return 0
    echo "no client reaches the virtual display $DISPLAY"
    return 1
}
display_answers() {
    xdpyinfo >/dev/null 2>&1
}

# Starts what a desktop session has: an X server on a free display (Xvfb, which writes the
# number it picked to descriptor 3), a window manager (openbox), a private session bus and a
# private runtime folder. HOME goes under the given folder too. Exports DISPLAY,
# DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR and HOME; end_desktop_session ends each part by
# its own process id. Call it from an EXIT trap that begins with "set +e", so that a step of
# the clean-up that fails leaves none of the others undone: it is safe before the session has
# started (begin_test's trap does). The parts run in sessions of their own, out of reach of
# the caller's terminal.
# Interrupted (Ctrl+C) or terminated, the caller exits as it would otherwise, so that its
# EXIT trap runs: the session's parts have left the caller's process group and would outlive
# it.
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
    setsid openbox --sm-disable >"$work/openbox.log" 2>&1 &
    window_manager=$!
    session_pids+=($window_manager)
    wait_until WAIT_START window_manager_up
    window_manager_owns_screen && return 0
    echo "the window manager did not start on $DISPLAY: $(tr '\n' ' ' <"$work/openbox.log")"
    return 1
}
window_manager_owns_screen() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
# Owns the screen, or has ended: no use waiting longer.
window_manager_up() {
    window_manager_owns_screen || ! kill -0 "$window_manager" 2>/dev/null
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
# after WAIT_REACT seconds. An empty id is skipped, so that an EXIT trap may name a process
# that was never started or has already been waited for; set such ids to "" once their
# process ends, or a later one could take the number.
stop_process() {
    local pid="${1:-}"
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    wait_until WAIT_REACT not process_running "$pid"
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

# Whether a process that this shell started has ended: gone, once the shell has reaped it.
process_ended() {
    ! kill -0 "$1" 2>/dev/null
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

# Prints the id of the visible window with exactly this title once it has had the title for
# half a second, so that a window the toolkit replaces while it appears is not taken for the
# one that stays. Waits up to WAIT_START seconds; fails if none comes, and at once if the
# process with the given id, if any, ends first.
# Usage: wait_for_window TITLE [PID]
wait_for_window() {
    settling_title="$1" settling_owner="${2:-}" settling_window="" settling_since=0
    wait_until WAIT_START window_settled && [ -n "$settling_window" ] || return 1
    echo "$settling_window"
}
# The same window seen with the title for half a second; or the owner ended, with no window.
window_settled() {
    if [ -n "$settling_owner" ] && ! process_running "$settling_owner"; then
        settling_window=""
        return 0
    fi
    local id
    id="$(search_windows --onlyvisible --name "^$settling_title\$" | head -n 1)" || id=""
    if [ -z "$id" ] || [ "$id" != "$settling_window" ]; then
        settling_window="$id" settling_since="$(now_us)"
        return 1
    fi
    [ $(($(now_us) - settling_since)) -ge 500000 ]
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

# Succeeds when the window is mapped and all its ancestors are: on the screen.
window_viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable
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

# Chooses File > Exit with the keyboard in the given window, then waits up to WAIT_REACT
# seconds for the program with the given process id (a child of this shell) to end. Fails,
# saying why, unless it ended and ended well.
exit_by_menu() {
    local window="$1" pid="$2"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 0.2
    xdotool key --clearmodifiers alt+f
    sleep 0.3
    xdotool key x
    if ! wait_until WAIT_REACT process_ended "$pid"; then
        echo "the program is still running after File > Exit"
        return 1
    fi
    wait "$pid" || { echo "the program ended with status $?"; return 1; }
}

# Presses System Info in the About dialog with the keyboard, and waits for the file that the
# tool it starts leaves; fails the run if none comes.
# Usage: press_system_info ABOUT_WINDOW MARKER_FILE
press_system_info() {
    xdotool windowfocus "$1"
    sleep 0.2
    xdotool key --clearmodifiers alt+s
    wait_until WAIT_REACT test -f "$2" || fail "System Info did not start the tool"
}

# Closes the About dialog with Escape, sent again while the dialog is still there: after
# System Info it may take a moment to take the focus back. Fails if it stays open.
close_about() {
    wait_until WAIT_REACT about_closed_by_escape
}
about_closed_by_escape() {
    local about
    about="$(search_windows --onlyvisible --name "^$ABOUT_CAPTION\$" | head -n 1)" || true
    [ -n "$about" ] || return 0
    xdotool windowfocus "$about" 2>/dev/null || true
    sleep 0.2
    xdotool key Escape
    sleep 0.3
    return 1
}

# Lays the program out as installed under PREFIX: the program, its engine's module where the
# program loads it from (as the build tree has it) and a hive that names TOOL as the System
# Info tool.
# Usage: lay_out_installed PAVLON MODULE PREFIX TOOL
lay_out_installed() {
    local pavlon="$1" module="$2" prefix="$3" tool="$4" place
    mkdir -p "$prefix/bin" "$prefix/etc/pavlon"
    cp "$pavlon" "$prefix/bin/pavlon"
    place="$(realpath --relative-to="$(dirname "$pavlon")" "$module")"
    mkdir -p "$(dirname "$prefix/bin/$place")"
    cp "$module" "$prefix/bin/$place"
    printf 'Windows Registry Editor Version 5.00\r\n\r\n%s\r\n"PATH"="%s"\r\n' \
        '[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO]' "$tool" \
        >"$prefix/etc/pavlon/registry.reg"
}
