# For the shell tests that run the program as a person would, on a virtual display.
# Sourced, not run.

# Starts Xvfb and waits until it answers; the program's home and runtime folder go under the
# given folder. Sets xvfb_pid for the caller to end it.
start_virtual_display() {
    local work="$1"
    local display=":$((200 + RANDOM % 500))"
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY="$display" HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$HOME" && mkdir -m 0700 "$XDG_RUNTIME_DIR"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Prints the id of the visible window with exactly this title, waiting for it up to 20
# seconds; fails if none comes.
wait_for_window() {
    local title="$1" id=""
    for _ in $(seq 200); do
        id="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)" &&
            [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || return 1
    echo "$id"
}
