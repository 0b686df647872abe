#!/usr/bin/env bash
# Runs the program as a person would, on a virtual display, under a fresh and empty home and
# XDG folders: browses pages from a loopback server that try to store cookies, local storage,
# a database and a cache, uses the toolbar and the About dialog, and ends with File > Exit.
# Every one of those folders must then be as it was: the runtime folder holds only the session
# bus's socket, which belongs to the session, not to the program.
# Usage: nothing_written.sh PAVLON
set -euo pipefail
pavlon="$1"
work="$(mktemp -d)"
source "$(dirname "$0")/../support/display.sh"
server_pid="" pavlon_pid=""
trap 'kill $pavlon_pid $server_pid 2>/dev/null || true; end_desktop_session; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$work/stderr" ] && cat "$work/stderr"
    exit 1
}

# Pages that try to leave something behind, served from outside the watched folders.
site="$work/site"
mkdir -p "$site"
# The window's caption follows a page when its load ends, so the storing page goes on to the
# next one once everything is stored; the attempts that failed travel in the address.
cat >"$site/store.html" <<'HTML'
<!DOCTYPE html><html><head><title>Storing</title></head><body><script>
const failed = [];
function attempt(name, work) {
    return new Promise(done => {
        try {
            Promise.resolve(work()).then(done, () => { failed.push(name); done(); });
        } catch (error) {
            failed.push(name);
            done();
        }
    });
}
attempt("cookie", () => { document.cookie = "visit=1; max-age=31536000; path=/"; });
attempt("local", () => localStorage.setItem("kept", "a value to keep"));
attempt("session", () => sessionStorage.setItem("kept", "for this session"));
Promise.all([
    attempt("database", () => new Promise((resolve, reject) => {
        const opened = indexedDB.open("pavlon-test", 1);
        opened.onupgradeneeded = () => opened.result.createObjectStore("things");
        opened.onerror = reject;
        opened.onsuccess = () => {
            const change = opened.result.transaction("things", "readwrite");
            change.objectStore("things").put("a thing", "key");
            change.oncomplete = resolve;
            change.onerror = reject;
        };
    })),
    attempt("cache", () => caches.open("pavlon-test")
        .then(cache => cache.put("/cached", new Response("cached body")))),
]).then(() => location.replace("stored.html?failed=" + failed.join(",")));
</script></body></html>
HTML
printf '<!DOCTYPE html><title>Stored</title><p>stored</p>\n' >"$site/stored.html"
printf '<!DOCTYPE html><title>Second page</title><p>second</p>\n' >"$site/second.html"

# The server runs with the caller's environment, before the fresh folders are set.
python3 -u -m http.server --bind 127.0.0.1 --directory "$site" 0 >"$work/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 100); do
    port="$(sed -n 's/.* port \([0-9][0-9]*\) .*/\1/p' "$work/server.log" | head -n 1)"
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the loopback server did not start: $(cat "$work/server.log")"

start_desktop_session "$work"

# The folders the program could write to, each fresh and empty.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export XDG_STATE_HOME="$work/state" TMPDIR="$work/tmp"
folders=("$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
    "$XDG_RUNTIME_DIR" "$TMPDIR")
mkdir -p "${folders[@]}"
listing() { find "${folders[@]}" -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort; }
before="$(listing)"
chmod 0700 "$XDG_RUNTIME_DIR"

# Cut off from the outside, as every test is (loopback bypasses the proxy); otherwise started as
# a user starts it, graphics included.
"$pavlon" --webEngineArgs --proxy-server=127.0.0.1:9 2>"$work/stderr" &
pavlon_pid=$!

wait_for_title() { wait_for_window "$1" || fail "no window titled '$1'"; }
focus() { xdotool windowfocus "$1"; sleep 0.2; }
type_address() {
    xdotool key --clearmodifiers alt+a ctrl+a
    xdotool type --delay 5 "$1"
    xdotool key Return
}

window="$(wait_for_title 'Quelmar - Pavlon Alpha II')"
focus "$window"
type_address "http://127.0.0.1:$port/store.html"
window="$(wait_for_title 'Stored')"
focus "$window"
type_address "http://127.0.0.1:$port/second.html"
window="$(wait_for_title 'Second page')"

# Back to the storing page, and the built-in pages by the toolbar.
focus "$window"
type_address "http://127.0.0.1:$port/store.html"
window="$(wait_for_title 'Stored')"
# The toolbar's buttons are 31 pixels wide, left to right from the window's corner:
# Back, Forward, Stop, Refresh, Home, Search.
click_button() {
    xdotool mousemove --window "$window" $((31 * $1 + 15)) 40 click 1
}
click_button 4
window="$(wait_for_title 'Pavlon Home')"
click_button 5
window="$(wait_for_title 'Pavlon Search')"
click_button 0
window="$(wait_for_title 'Pavlon Home')"

# Help > About, closed again.
focus "$window"
xdotool key --clearmodifiers alt+h
sleep 0.3
xdotool key a
wait_for_window 'About Pavlon Alpha II' >/dev/null || fail "Help > About opened no dialog"
# Escape closes it; the dialog may take a moment to take the focus, so Escape is sent again
# while it is still there.
for _ in $(seq 20); do
    about="$(xdotool search --onlyvisible --name '^About Pavlon Alpha II$' 2>/dev/null | head -n 1)" ||
        true
    [ -z "$about" ] && break
    xdotool windowfocus "$about" 2>/dev/null || true
    sleep 0.2
    xdotool key Escape
    sleep 0.3
done
[ -z "$about" ] || fail "Escape did not close the About dialog"

# File > Exit.
exit_by_menu "$window" "$pavlon_pid" || fail "File > Exit did not end the program well"
pavlon_pid=""

written="$(diff <(echo "$before") <(listing) | grep '^[<>]' || true)"
if [ -n "$written" ]; then
    echo "the run changed these (< gone, > new):"
    echo "$written"
    exit 1
fi
failed="$(sed -n 's/.*GET \/stored.html?failed=\([^ ]*\) .*/\1/p' "$work/server.log" | head -n 1)"
echo "$(grep -c '"GET ' "$work/server.log") requests to the loopback server; its pages stored a" \
    "cookie, local and session storage, a database and a cache (failed: ${failed:-none});" \
    "home, the XDG folders and the temporary folder are as they were"
