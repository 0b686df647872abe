# Shared set-up for scripts/run, scripts/test and scripts/bench. Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PAVLON_BUILD_DIR:-$ROOT/build}"

# What building Pavlon needs from Debian 12. Qt's PDF module (qt6-pdf-dev) draws the pages of a
# PDF that the web view shows for a printer.
BUILD_PACKAGES=(build-essential cmake qt6-base-dev qt6-webengine-dev qt6-pdf-dev
    libqt6opengl6-dev libgl-dev libxkbcommon-dev qt6-image-formats-plugins locales)

# Installs the given Debian packages that are not installed yet; fetches nothing otherwise.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if ! command -v apt-get >/dev/null; then
        echo "There is no apt-get here to install ${missing[*]}: install them by hand." >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    # Another install that holds dpkg's lock (a second script, the desktop's updater) is
    # waited for rather than failed on.
    local wait_for_lock=(-o DPkg::Lock::Timeout=600)
    as_root apt-get "${wait_for_lock[@]}" update -qq
    # Through env, as sudo keeps no variable of the caller's.
    as_root env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" install -y -qq \
        "${missing[@]}" >/dev/null
}

# Runs a command as root: as it is when root already, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "Running '$*' needs root, and there is no sudo here: run this as root." >&2
        exit 1
    fi
}

# Configures and builds Pavlon in $BUILD: build_pavlon TYPE [-DOPTION=VALUE...] [TARGET...]
build_pavlon() {
    local type="$1"
    shift
    local options=() targets=()
    while [ $# -gt 0 ] && [[ "$1" == -D* ]]; do
        options+=("$1")
        shift
    done
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE="$type" "${options[@]}" >/dev/null
    cmake --build "$BUILD" --parallel "$(nproc)" "${targets[@]}"
}

# The engine refuses to start as root with its sandbox on; the program turns it off by
# itself in that case. A private runtime folder keeps Qt from warning about its permissions.
prepare_runtime_dir() {
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
        XDG_RUNTIME_DIR="$(mktemp -d)"
        chmod 0700 "$XDG_RUNTIME_DIR"
        export XDG_RUNTIME_DIR
    fi
}
