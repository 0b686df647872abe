"""The desktop session that the benchmark's programs run in, and the user they run as.

A session has what a desktop session has: an X server on a free display (Xvfb -displayfd), a
private session bus, a private runtime folder and, unless told otherwise, a window manager
(openbox). Each part is ended by its own process id. The bus and the runtime folder belong to
the user the programs run as: root, or an ordinary user, whose programs are started with
setpriv and get a fresh HOME of their own for every run.
"""

import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN = "1280x800x24"
WAIT_S = 30


class User:
    """Who the programs run as: root (the benchmark itself) or an ordinary user."""

    def __init__(self, name=None):
        self.name = name or pwd.getpwuid(os.geteuid()).pw_name
        entry = pwd.getpwnam(self.name)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid
        self.ordinary = self.uid != 0

    def command(self, argv):
        """argv as this user runs it: setpriv changes the user in place, so the program keeps
        its process id."""
        if self.uid == os.geteuid():
            return argv
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--init-groups",
                "--"] + argv

    def own(self, path):
        if self.uid != os.geteuid():
            os.chown(path, self.uid, self.gid)

    def folder(self, prefix):
        """A new empty folder that this user owns and no one else can enter."""
        folder = tempfile.mkdtemp(prefix=prefix)
        self.own(folder)
        return folder

    def describe(self):
        if self.ordinary:
            return f"as the ordinary user {self.name} (the engines' sandboxes on)"
        return "as root (the engines' sandboxes off, as they must be)"


def start_display():
    """Starts Xvfb on a free display number; returns (process, ":N")."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
    )
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        raise SystemExit("bench: Xvfb did not start")
    return xvfb, ":" + number


class DesktopSession:
    def __init__(self, window_manager, user):
        self.user = user
        self.has_window_manager = window_manager
        self.folder = tempfile.mkdtemp(prefix="pavlon-bench-session-")
        self.xvfb, self.display = start_display()
        self.bus_pid = None
        self.window_manager = None
        self.runtime = user.folder("pavlon-bench-run-")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display,
               "HOME": self.folder, "XDG_RUNTIME_DIR": self.runtime}
        # The bus prints its address, then its process id, and forks into the background.
        bus = subprocess.run(
            user.command(["dbus-daemon", "--session", "--fork", "--nopidfile",
                          "--print-address=1", "--print-pid=1",
                          f"--address=unix:path={self.runtime}/bus"]),
            env=env, capture_output=True, text=True, check=True).stdout.split()
        self.bus_address, self.bus_pid = bus[0], int(bus[1])
        if window_manager:
            self.window_manager = subprocess.Popen(
                ["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)

    def wait_for_window_manager(self, x):
        """Waits until the window manager owns the screen: it has set
        _NET_SUPPORTING_WM_CHECK on the root window."""
        if self.window_manager is None:
            return
        deadline = time.monotonic() + WAIT_S
        while x.property_format(x.root, "_NET_SUPPORTING_WM_CHECK") is None:
            if time.monotonic() > deadline or self.window_manager.poll() is not None:
                raise SystemExit("bench: the window manager did not start")
            time.sleep(0.05)

    def describe(self):
        manager = "openbox" if self.window_manager else "no window manager"
        return f"Xvfb {SCREEN} with {manager}, a session bus and a runtime folder"

    def environment(self, home, extra):
        """What the session gives a program, with a fresh HOME and nothing from the caller's
        environment but PATH: no settings, no Qt variables; then the extra ones."""
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display,
               "DBUS_SESSION_BUS_ADDRESS": self.bus_address, "HOME": home,
               "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8", **extra}
        for name, folder in [("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"),
                             ("XDG_DATA_HOME", ".local/share"),
                             ("XDG_STATE_HOME", ".local/state")]:
            env[name] = os.path.join(home, folder)
            os.makedirs(env[name], mode=0o700)
        for root, folders, _ in os.walk(home):
            for folder in folders:
                self.user.own(os.path.join(root, folder))
        return env

    def end(self):
        # The window manager and the bus first, the display they talk to last.
        if self.window_manager is not None:
            self.window_manager.terminate()
            self.window_manager.wait()
        if self.bus_pid is not None:
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.runtime, ignore_errors=True)
