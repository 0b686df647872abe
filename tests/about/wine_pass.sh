#!/usr/bin/env bash
# The registry cases against a real registry: cross-compiles them with mingw-w64 and runs
# them under Wine, in a fresh prefix of their own and without a display.
#   wine_pass.sh OUTPUT_DIR INCLUDE_DIR... -- SOURCE...
set -euo pipefail

out="$1"
shift
includes=()
while [ "$1" != "--" ]; do
    includes+=("-I$1")
    shift
done
shift

cxx=x86_64-w64-mingw32-g++-posix
for tool in "$cxx" wine wineserver; do
    if ! command -v "$tool" >/dev/null; then
        echo "wine pass: $tool is missing; scripts/test installs it" >&2
        exit 1
    fi
done

mkdir -p "$out"
"$cxx" -std=c++17 -Wall -Wextra -static "${includes[@]}" "$@" -ladvapi32 \
    -o "$out/registry_cases.exe"

prefix="$(mktemp -d)"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT

# Wine's own start-up chatter goes to the log; the cases' lines to stdout.
if ! wine "$out/registry_cases.exe" 2>"$out/wine.log"; then
    echo "wine pass failed; Wine's messages:" >&2
    cat "$out/wine.log" >&2
    exit 1
fi
