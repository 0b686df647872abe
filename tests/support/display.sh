# For the shell tests that run the program as a person would, on a virtual display.
# Sourced, not run.

# Starts Xvfb and waits until it answers; the program's home and runtime folder go under the
# given folder. Sets xvfb_pid for the caller to end it.
start_virtual_display() {
    local work="$1"
    # Xvfb picks a free display itself and writes its number to descriptor 3.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "the virtual display did not start"; return 1; }
    export DISPLAY=":$(head -n 1 "$work/display")" HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$HOME" && mkdir -m 0700 "$XDG_RUNTIME_DIR"
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Prints the id of the visible window with exactly this title, waiting for it up to 20
# seconds; fails if none comes. The id must stay the same for half a second: on a display
# with OpenGL the toolkit replaces a window by an OpenGL one when the web view first draws.
wait_for_window() {
    local title="$1" id="" seen="" since=0
    for _ in $(seq 200); do
        id="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)" || id=""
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

# Chooses File > Exit with the keyboard in the given window, then waits up to ten seconds for
# the program with the given process id (a child of this shell) to end. Fails, saying why,
# unless it ended and ended well.
exit_by_menu() {
    local window="$1" pid="$2"
    xdotool windowfocus "$window"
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
