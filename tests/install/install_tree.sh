#!/usr/bin/env bash
# Installs the build twice, under a plain prefix and as a package build does (DESTDIR and the
# prefix /usr), and checks each tree: exactly the expected files, with the hive in the
# prefix's configuration folder (<prefix>/etc/pavlon, and /etc/pavlon for /usr), a desktop
# entry and AppStream metadata that the desktop's own validators accept, one application id
# throughout.
# Usage: install_tree.sh BUILD DESTDIR EXPECTED_FILES APP_ID SOURCE_HIVE
set -euo pipefail
build="$1" destdir="$2" expected="$3" id="$4" hive="$5"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Usage: check_tree ROOT PREFIX_IN_ROOT: the tree installed into ROOT, whose prefix is ROOT
# or a folder in it.
check_tree() {
    local root="$1" prefix="$1${2:+/$2}"
    # Nothing missing and nothing more: the prefix's files, and the hive in its configuration
    # folder.
    diff -u <({ sed "s|^|${2:+$2/}|" "$expected"; echo etc/pavlon/registry.reg; } | LC_ALL=C sort) \
        <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) ||
        fail "$root does not hold exactly the expected files"
    [ -x "$prefix/bin/pavlon" ] || fail "bin/pavlon is not a program"
    cmp -s "$hive" "$root/etc/pavlon/registry.reg" || fail "the hive is not the default hive"

    local desktop="$prefix/share/applications/$id.desktop"
    local metainfo="$prefix/share/metainfo/$id.metainfo.xml"
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    appstreamcli validate --no-net "$metainfo" >/dev/null ||
        { appstreamcli validate --no-net "$metainfo"; fail "appstreamcli rejects $metainfo"; }

    # One id: the desktop file's name, its icon, the metadata's id and what it launches.
    grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
    grep -qx "Exec=pavlon" "$desktop" || fail "the desktop entry does not start pavlon"
    grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metadata does not launch $id.desktop"
}

rm -rf "$destdir" "$destdir.prefix"

# A plain prefix, as a person installs it for themselves.
cmake --install "$build" --prefix "$destdir.prefix" >/dev/null
check_tree "$destdir.prefix" ""
rm -rf "$destdir.prefix"

# Staged for a package; the tree stays for the tests that read it.
DESTDIR="$destdir" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$destdir" usr
# The metadata beside the desktop entry it names, as the desktop's software centre finds them.
appstreamcli validate-tree --no-net "$destdir" >/dev/null ||
    { appstreamcli validate-tree --no-net "$destdir"; fail "appstreamcli rejects the tree"; }
echo "installed tree: $(wc -l <"$expected") files, desktop entry and metadata valid"
