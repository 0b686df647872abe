#!/usr/bin/env bash
# Runs the program as a person would, on a virtual display, under a fresh and empty home, XDG
# folders and temporary folder. One full run browses pages that try to store cookies, local
# storage, a database and a cache from a loopback server, visits it over https (a certificate
# of its own, so that the engine checks one), uses the toolbar, opens About, presses System
# Info (a fixture tool) and ends with File > Exit. Short runs then end in the middle of a load
# in each way a run can end: File > Exit, the close box, SIGTERM, SIGINT and SIGHUP.
# After each run the folders must be as they were, but for what the README says the engine
# writes: its certificate store, ~/.pki/nssdb, after the first https page. The runtime folder
# holds only the session bus's socket, which belongs to the session. No process of a run may be
# left but the System Info tool, which the program starts and does not watch.
# Usage: nothing_written.sh PAVLON SYSINFO_FIXTURE ENGINE_MODULE
set -euo pipefail
pavlon="$1"
fixture="$2"
module="$3"
source "$(dirname "$0")/../support/display.sh"
begin_test
server_pid="" pavlon_pid=""
# The program runs in a session of its own, which goes as a whole; the tool is released.
at_test_exit() {
    [ -n "$pavlon_pid" ] && kill -- -"$pavlon_pid" 2>/dev/null
    stop_process "$server_pid"
    touch "$work/tool/release" 2>/dev/null
    sleep 0.1
}

# The program laid out as installed, with a hive that names the fixture as the System Info
# tool; the tool notes beside itself that it ran.
mkdir -p "$work/tool"
lay_out_installed "$pavlon" "$module" "$work/prefix" "$work/tool/sysinfo"
program="$work/prefix/bin/pavlon"
cp "$fixture" "$work/tool/sysinfo"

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
printf '<!DOCTYPE html><title>Secure page</title><p>secure</p>\n' >"$site/secure.html"

# The server runs with the caller's environment, before the fresh folders are set, over http
# and over https with a certificate that no one vouches for.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
    -subj /CN=127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null ||
    fail "openssl made no certificate"
start_page_server "$site" "$work/cert.pem" "$work/key.pem"
site_url="http://127.0.0.1:$http_port"

start_desktop_session "$work"

# The folders the program could write to, each fresh and empty.
use_fresh_folders
# Every entry, and every file's size and time of change; but the session's window manager's
# log, which openbox writes into HOME's cache folder when it has taken the screen, at times
# only after the first listing.
listing() {
    {
        find "${folders[@]}" -mindepth 1 ! -type f -printf '%y %p\n'
        find "${folders[@]}" -mindepth 1 -type f -printf 'f %p %s %T@\n'
    } | { grep -v -F "$HOME/.cache/openbox/openbox.log" || true; } | LC_ALL=C sort
}
# The engine's certificate store, as the README names it.
store=("d $HOME/.pki" "d $HOME/.pki/nssdb" "f $HOME/.pki/nssdb/cert9.db"
    "f $HOME/.pki/nssdb/key4.db" "f $HOME/.pki/nssdb/pkcs11.txt")

# As a desktop starts it: every signal at its default action, in a session of its own, where
# whatever of it is left afterwards is found. The one switch keeps the engine off the outside
# network (loopback bypasses the proxy); otherwise started as a user starts it.
start_program() {
    setsid env --default-signal "$program" --webEngineArgs --proxy-server=127.0.0.1:9 \
        2>>"$work/stderr" &
    pavlon_pid=$!
}
# The processes of the program's session still running, but the System Info tool.
left_of_session() {
    ps -e -o pid=,sid=,stat=,args= |
        awk -v sid="$1" -v tool="$work/tool/sysinfo" '$2 == sid && $3 !~ /^Z/ && $4 != tool'
}
# Fails unless the run that had this session ended and left no process behind.
check_nothing_left() {
    local session="$1" ending="$2" left=""
    wait_until WAIT_REACT session_ended "$session" ||
        fail "after $ending, processes of the program were left: $left"
}
session_ended() {
    left="$(left_of_session "$1")"
    [ -z "$left" ]
}

focus() { xdotool windowfocus "$1"; sleep 0.2; }
# Waits until the server's log holds more lines matching the pattern than the count given.
wait_for_log() {
    wait_until WAIT_START logged_more "$@"
}
logged_more() {
    [ "$(grep -c -- "$1" "$work/server.log")" -gt "$2" ]
}

# The full run.
before="$(listing)"
start_program
window="$(wait_for_title "$PAVLON_CAPTION")"
focus "$window"
type_address "$site_url/store.html"
window="$(wait_for_title 'Stored')"
focus "$window"
type_address "$site_url/second.html"
window="$(wait_for_title 'Second page')"

# Over https the engine checks the server's certificate, and refuses it.
focus "$window"
refused="$(grep -c '^handshake failed' "$work/server.log" || true)"
type_address "https://127.0.0.1:$https_port/secure.html"
wait_for_log '^handshake failed' "$refused" || fail "the engine did not reach the https server"
# The refusal is said in a message owned by the window; it takes the keys until answered.
refusal="$(wait_for_title 'Pavlon')"
focus "$refusal"
xdotool key Return

# Back to the storing page, and the built-in pages by the toolbar.
focus "$window"
type_address "$site_url/store.html"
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

# Help > About, System Info, and the dialog closed again.
focus "$window"
open_about
about="$(wait_for_title "$ABOUT_CAPTION")"
press_system_info "$about" "$work/tool/marker"
close_about || fail "Escape did not close the About dialog"

exit_by_menu "$window" "$pavlon_pid" || fail "File > Exit did not end the program well"
check_nothing_left "$pavlon_pid" "File > Exit"
pavlon_pid=""
# The tool may go on; it was left alone until now, and is released.
touch "$work/tool/release"

after="$(listing)"
outside_store() { grep -v -F "$HOME/.pki" || true; }
written="$(diff <(outside_store <<<"$before") <(outside_store <<<"$after") | grep '^[<>]' || true)"
if [ -n "$written" ]; then
    echo "the full run changed these (< gone, > new):"
    echo "$written"
    exit 1
fi
in_store="$(grep -F "$HOME/.pki" <<<"$after" | cut -d' ' -f1-2 || true)"
[ "$in_store" = "$(printf '%s\n' "${store[@]}")" ] ||
    fail "the engine's certificate store is not as the README says: $in_store"
failed="$(sed -n 's/^GET \/stored.html?failed=\(.*\)$/\1/p' "$work/server.log" | head -n 1)"
echo "full run: $(grep -c '^GET ' "$work/server.log") requests to the loopback server; its" \
    "pages stored a cookie, local and session storage, a database and a cache" \
    "(failed: ${failed:-none}); the engine checked a certificate over https; nothing was" \
    "written but the engine's certificate store"

# Short runs, each ended in the middle of a load that the server holds.
end_by() {
    local ending="$1" window="$2"
    case "$ending" in
    "File > Exit")
        exit_by_menu "$window" "$pavlon_pid" || fail "File > Exit did not end the program well"
        return
        ;;
    "the close box") wmctrl -i -c "$window" ;;
    SIG*) kill -s "${ending#SIG}" "$pavlon_pid" ;;
    esac
    local status=0
    wait_until WAIT_REACT process_ended "$pavlon_pid" ||
        fail "the program is still running after $ending"
    wait "$pavlon_pid" || status=$?
    # A signal ends it as that signal ends a program, once it has cleaned up.
    local expected=0
    [[ "$ending" == SIG* ]] && expected=$((128 + $(kill -l "${ending#SIG}")))
    [ "$status" -eq "$expected" ] || fail "after $ending the program ended with status $status"
}
for ending in "File > Exit" "the close box" SIGTERM SIGINT SIGHUP; do
    before="$(listing)"
    start_program
    window="$(wait_for_title "$PAVLON_CAPTION")"
    focus "$window"
    held="$(grep -c '^GET /held' "$work/server.log" || true)"
    type_address "$site_url/held"
    wait_for_log '^GET /held' "$held" || fail "the held page was not asked for"
    end_by "$ending" "$window"
    check_nothing_left "$pavlon_pid" "$ending"
    pavlon_pid=""
    written="$(diff <(echo "$before") <(listing) | grep '^[<>]' || true)"
    if [ -n "$written" ]; then
        echo "the run ended by $ending changed these (< gone, > new):"
        echo "$written"
        exit 1
    fi
    echo "ended by $ending in the middle of a load: nothing written, no process left"
done
