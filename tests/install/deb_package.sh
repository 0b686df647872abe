#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: lintian finds no error and no warning in
# it; its files, with the hive as a configuration file in /etc; that it depends directly on
# the package of every library the program and its engine module link and of every file the
# engine and the toolkit load at run time, that each dependency names a real package in a
# version that satisfies it, and that the program unpacked from it into a scratch root comes
# up in a desktop session, belongs to its desktop entry and reads its hive there: System Info
# starts the tool that the hive names. What the program loads at run time is read from the
# running program itself.
# Usage: deb_package.sh BUILD EXPECTED_FILES APP_ID
set -euo pipefail
build="$1" expected="$2" id="$3"
source "$(dirname "$0")/../support/display.sh"
begin_test pavlon_pid

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not build the package"; }
deb="$(echo "$work"/out/pavlon_*_"$(dpkg --print-architecture)".deb)"
[ -f "$deb" ] || fail "no pavlon_<version>_<arch>.deb in $work/out"
field() { dpkg-deb --field "$deb" "$1"; }

# Debian's own checks, with their default profile: no error and no warning.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    { grep -v 'root privileges' "$work/lintian.log"; fail "lintian finds fault with the package"; }

# Its files: those of an installed tree, under /usr, and the hive in /etc/pavlon.
diff -u <({ sed 's|^|usr/|' "$expected"; echo etc/pavlon/registry.reg; } | LC_ALL=C sort) \
    <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort) ||
    fail "the package does not hold exactly the expected files"
[ "$(field Package)" = pavlon ] || fail "the package is not called pavlon"
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/pavlon/registry.reg ] ||
    fail "the hive is not the one configuration file"

# Depends as "name (op version)" per line; alternatives do not occur.
depends="$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ *$//')"
echo "Depends: $(field Depends)"
depends_on() { grep -q "^$1\( (\|$\)" <<<"$depends"; }

# Every dependency is a package that this machine has from Debian, in a version that
# satisfies it.
while read -r name op version; do
    installed="$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null)" ||
        fail "the dependency $name is no package installed here"
    if [ -n "$op" ]; then
        op="${op#(}" version="${version%)}"
        dpkg --compare-versions "$installed" "$op" "$version" ||
            fail "$name $installed does not satisfy ($op $version)"
    fi
done <<<"$depends"

root="$work/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/bin/pavlon"

# The owner of a file that the program needs must be a direct dependency. With /lib a link
# to /usr/lib, a package may have registered either name.
owner_is_a_dependency() {
    local what="$1" path="$2" owner="" name
    for name in "$path" "/usr$path" "${path#/usr}"; do
        owner="$(dpkg -S "$name" 2>/dev/null | head -n 1 | cut -d: -f1 || true)"
        [ -n "$owner" ] && break
    done
    [ -n "$owner" ] || fail "no package here holds $what ($path)"
    depends_on "$owner" || fail "$what comes with $owner, which the package does not depend on"
}
# The libraries that the program and the engine's module, which it loads, link by name.
module="$(find "$root/usr/lib" -path '*/pavlon/pavlon-engine.so' | head -n 1)"
[ -n "$module" ] || fail "the package holds no engine module beside the program"
for linked in "$program" "$module"; do
    for library in $(objdump -p "$linked" | awk '/NEEDED/ { print $2 }'); do
        path="$(ldd "$linked" | awk -v lib="$library" '$1 == lib { print $3 }')"
        [ -n "$path" ] || fail "$library does not resolve"
        owner_is_a_dependency "$library" "$path"
    done
done

# The program from the scratch root: its hive there names a tool that leaves a mark.
tool="$work/tool"
printf '#!/bin/sh\necho started >"%s"\n' "$work/tool-started" >"$tool"
chmod +x "$tool"
hive="$root/etc/pavlon/registry.reg"
sed -i "s|^\"PATH\"=.*|\"PATH\"=\"$tool\"|" "$hive"
grep -qx "\"PATH\"=\"$tool\"" "$hive" || fail "the hive names no System Info tool"

start_desktop_session "$work"
"$program" --webEngineArgs --proxy-server=127.0.0.1:9 2>"$work/stderr" &
pavlon_pid=$!
browser="$(wait_for_title "$PAVLON_CAPTION")"

# What the engine and the toolkit load by themselves, read from the running program (another
# Qt's web engine may be installed beside this one): the files it maps and its helpers' own.
loaded="$(
    awk '{ print $6 }' "/proc/$pavlon_pid/maps"
    for helper in $(pgrep -P "$pavlon_pid"); do readlink "/proc/$helper/exe" || true; done
)"
loaded_file() {
    local what="$1" pattern="$2" path
    path="$(grep -m 1 -E "$pattern" <<<"$loaded" || true)"
    [ -n "$path" ] || fail "the program did not load $what ($pattern)"
    owner_is_a_dependency "$what" "$path"
}
loaded_file "the engine's helper process" '/libexec/QtWebEngineProcess$'
loaded_file "the engine's resources" '/resources/qtwebengine_resources\.pak$'
loaded_file "the engine's locales" '/qtwebengine_locales/en-US\.pak$'
loaded_file "the X11 platform plugin" '/plugins/platforms/libqxcb\.so$'
loaded_file "the reader of the program's .ico" '/plugins/imageformats/libqico\.so$'
# Desktops match a window to its entry by its class on X11.
wm_class="$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/applications/$id.desktop" |
    sed -n 's/^StartupWMClass=//p')"
xprop -id "$browser" WM_CLASS | grep -q "\"$wm_class\"\$" ||
    fail "the window's class is not $wm_class: $(xprop -id "$browser" WM_CLASS)"

xdotool windowfocus "$browser"; sleep 0.2
open_about
about="$(wait_for_title "$ABOUT_CAPTION")"
press_system_info "$about" "$work/tool-started"

close_about || fail "Escape did not close the About dialog"
exit_by_menu "$browser" "$pavlon_pid" || fail "File > Exit did not end the program well"
pavlon_pid=""

echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; lintian finds nothing; unpacked, it ran and" \
    "started its hive's tool"
