#!/usr/bin/env python3
"""Measures Pavlon against the bare-engine baseline and prints a table of figures.

Both programs run as a desktop starts them, with no variable that configures them, in a
private desktop session (an Xvfb display, a session bus, a runtime folder and a window
manager, openbox, unless told to do without), each run with a fresh empty HOME, against a
page served on 127.0.0.1 by a server started here. After one warm-up run each, Pavlon and
the baseline run alternately, so that a slow spell of the machine falls on both. Standard
library only; moments come from the X server's own events (see xclient.py) and figures of
the whole process tree from /proc (see proctree.py).
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import proctree
import xclient

PAGE_TITLE = "Pavlon bench page"
PAGE = f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{PAGE_TITLE}</title></head>
<body><h1>{PAGE_TITLE}</h1><p>A small page served on the loopback interface.</p></body></html>
"""
SCREEN = "1280x800x24"
# Variables given to both programs on purpose (--env), to try a setting; none by default.
PROGRAM_ENVIRONMENT = {}
# Of each window the program creates: its mapping, its caption.
WATCHED_EVENTS = xclient.STRUCTURE_NOTIFY_MASK | xclient.PROPERTY_CHANGE_MASK
WAIT_S = 30  # for a window, a caption or the end of the tree; a run that exceeds it failed
SETTLE_S = 2  # from the caption to reading memory
IDLE_S = 10  # CPU is summed over this idle spell
POLL_S = 0.002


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
    """What a desktop session has: an X server on a free display, a private session bus, a
    private runtime folder and, unless told otherwise, a window manager. Each part is ended
    by its own process."""

    def __init__(self, window_manager):
        self.folder = tempfile.mkdtemp(prefix="pavlon-bench-session-")
        self.xvfb, self.display = start_display()
        self.bus_pid = None
        self.window_manager = None
        runtime = os.path.join(self.folder, "run")
        os.mkdir(runtime, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display,
               "HOME": self.folder, "XDG_RUNTIME_DIR": runtime}
        # The bus prints its address, then its process id, and forks into the background.
        bus = subprocess.run(
            ["dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1",
             "--print-pid=1", f"--address=unix:path={runtime}/bus"],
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


def start_page_server(root):
    """Serves root on 127.0.0.1 at a free port; returns (process, page address)."""
    with open(os.path.join(root, "index.html"), "w") as f:
        f.write(PAGE)
    server = subprocess.Popen(
        [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
         "--directory", root],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
    )
    # "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
    words = server.stdout.readline().split()
    if "port" not in words:
        raise SystemExit("bench: the page server did not start")
    return server, f"http://127.0.0.1:{words[words.index('port') + 1]}/"


def fresh_environment(home, session):
    """Nothing from the caller's environment but PATH: what the session gives a program,
    no settings, no Qt variables."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": session.display,
           "DBUS_SESSION_BUS_ADDRESS": session.bus_address, "HOME": home, "LANG": "C.UTF-8",
           **PROGRAM_ENVIRONMENT}
    for name, folder in [("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"),
                         ("XDG_DATA_HOME", ".local/share"), ("XDG_STATE_HOME", ".local/state"),
                         ("XDG_RUNTIME_DIR", "runtime")]:
        env[name] = os.path.join(home, folder)
        os.makedirs(env[name], mode=0o700)
    return env


class Run:
    """One run of one program: start, load the page, sit idle, close."""

    def __init__(self, kind, argv, x, session, url, log_prefix):
        self.kind = kind
        self.argv = argv
        self.x = x
        self.session = session
        self.display = session.display
        self.url = url
        self.log_prefix = log_prefix
        self.figures = {}
        self.left_behind = []
        self.window = None  # the main window now on screen
        self.mapped = set()  # windows on screen, the window manager's frames among them
        self.own_windows = set()  # the program's windows that have been on screen
        self.first_shown_at = None
        self.first_drawn_at = None
        self.shown_at = None  # when the main window now on screen was mapped
        self.enter_at = None
        self.caption_at = None
        self.typist = None
        self.size = None
        self.memory_by_process = ""

    def execute(self, exit_by_menu=False):
        home = tempfile.mkdtemp(prefix="pavlon-bench-home-")
        try:
            self._execute(fresh_environment(home, self.session), exit_by_menu)
        finally:
            shutil.rmtree(home, ignore_errors=True)
        return self

    def _execute(self, env, exit_by_menu):
        with open(self.log_prefix + ".out", "w") as out, open(self.log_prefix + ".err", "w") as err:
            exec_at = time.monotonic()
            self.process = subprocess.Popen(self.argv, env=env, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL, start_new_session=True)
        self.leader = self.process.pid
        try:
            if not self._follow_until(lambda: self.window is not None, exec_at + WAIT_S):
                return
            self.figures["visible_ms"] = 1000 * (self.first_shown_at - exec_at)
            self.size = self.x.size(self.window)
            if self.kind == "pavlon":
                self._type_address()
            elif self.x.text_property(self.window, "_NET_WM_NAME") == PAGE_TITLE:
                self.caption_at = time.monotonic()
            if not self._follow_until(lambda: self.caption_at is not None,
                                      time.monotonic() + WAIT_S):
                return
            self.figures["final_window_ms"] = 1000 * (self.shown_at - exec_at)
            if self.first_drawn_at is not None:
                self.figures["drawn_ms"] = 1000 * (self.first_drawn_at - exec_at)
            self.figures["caption_ms"] = 1000 * (self.caption_at - exec_at)
            enter_at = self.enter_at if self.kind == "pavlon" else self._baseline_load_start()
            if enter_at is not None:
                self.figures["enter_ms"] = 1000 * (self.caption_at - enter_at)
            self._follow_until(lambda: False, self.caption_at + SETTLE_S)
            self._measure_memory()
            self._measure_idle_cpu()
        finally:
            self._close(exit_by_menu)

    def _follow_until(self, done, deadline):
        """Handles the X events of the run until done() holds; False after deadline."""
        while not done():
            event = self.x.next_event(deadline)
            if event is None:
                return False
            self._handle(event)
        return True

    def _handle(self, event):
        code, window = event.code, event.window()
        if code == xclient.CREATE_NOTIFY and not event.override_redirect():
            # A window manager maps a program's window inside a frame of its own: the
            # window's own events tell when it is mapped.
            self.x.select_events(window, WATCHED_EVENTS)
            self.x.watch_drawing(window)
        elif code == getattr(self.x, "drawing_event", None):
            if window in self.own_windows:
                self.first_drawn_at = self.first_drawn_at or event.received
        elif code == xclient.UNMAP_NOTIFY:
            self.mapped.discard(window)
        elif code == xclient.MAP_NOTIFY and not event.override_redirect():
            # Without a window manager a window's mapping is reported twice, on the root
            # window and on itself; a window manager's frame has no class of its own.
            if window in self.mapped:
                return
            self.mapped.add(window)
            if self.x.text_property(window, "WM_CLASS") is None:
                return
            self.own_windows.add(window)
            # A program may replace its first window (a toolkit does so when the window
            # needs another kind of surface); the figures follow the one on screen.
            self.window, self.shown_at = window, event.received
            if self.first_shown_at is None:
                self.first_shown_at = event.received
                # CPU time depends far less on what else the machine runs than wall time.
                self.figures["visible_cpu_ms"] = proctree.cpu_ns(self.leader) / 1e6
            if self.typist is not None:
                self._type_address()
        elif window != self.window:
            pass
        elif code == xclient.KEY_PRESS and event.keycode() == self.x.return_keycode:
            self.enter_at = event.received
        elif (code == xclient.PROPERTY_NOTIFY and event.atom() == self.x.atom("_NET_WM_NAME")
              and self.x.text_property(window, "_NET_WM_NAME") == PAGE_TITLE):
            self.caption_at = event.received

    def _type_address(self):
        """What a person does: click the window, Alt+A for the address box, select what it
        holds, type, Enter. Starts again on a window that replaces the one typed into."""
        self._stop_typist()
        self.x.select_events(self.window, WATCHED_EVENTS | xclient.KEY_PRESS_MASK)
        # One command a line: on a command line, "type" would take the rest as its text.
        script = (f"windowfocus --sync {self.window}\nkey --delay 0 alt+a ctrl+a\n"
                  f"type --delay 0 {self.url}\nkey --delay 0 Return\n")
        self.typist = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, text=True,
                                       env={"DISPLAY": self.display})
        self.typist.stdin.write(script)
        self.typist.stdin.close()

    def _stop_typist(self):
        """Waits for the typing to end: killed, xdotool could leave a key held down."""
        if self.typist is None:
            return
        try:
            self.typist.wait(WAIT_S)
        except subprocess.TimeoutExpired:
            self.typist.kill()
            self.typist.wait()

    def _baseline_load_start(self):
        """The moment the baseline asked its view to load, which it prints on its own
        clock, the same as time.monotonic()."""
        with open(self.log_prefix + ".out") as f:
            for line in f:
                if line.startswith("load-start-ns "):
                    return int(line.split()[1]) / 1e9
        return None

    def _measure_memory(self):
        members = proctree.tree(self.leader)
        self.figures["processes"] = len(members)
        memory = {pid: proctree.memory_kib(pid) for pid in members}
        self.figures["pss_mib"] = sum(pss for pss, _ in memory.values()) / 1024
        self.figures["own_pss_mib"] = memory.get(self.leader, (0, 0))[0] / 1024
        self.figures["anon_mib"] = sum(anon for _, anon in memory.values()) / 1024
        # For the runs file: which process holds what, PSS/anonymous in MiB.
        self.memory_by_process = " ".join(
            f"{'main' if pid == self.leader else pid}:{pss // 1024}/{anon // 1024}"
            for pid, (pss, anon) in sorted(memory.items()))

    def _measure_idle_cpu(self):
        members = list(proctree.tree(self.leader))
        xserver = self.x.server_pid
        before = {pid: proctree.cpu_ns(pid) for pid in members + [xserver]}
        ticks = sum(proctree.cpu_ticks(pid) for pid in members)
        start = time.monotonic()
        self._follow_until(lambda: False, start + IDLE_S)
        elapsed = time.monotonic() - start
        after = {pid: proctree.cpu_ns(pid) for pid in members + [xserver]}
        # A helper that ended meanwhile took its time with it; it counts as 0, never below.
        used = sum(max(0, after[pid] - before[pid]) for pid in members)
        self.figures["idle_cpu_pct"] = 100 * used / 1e9 / elapsed
        self.figures["idle_cpu_ticks"] = sum(proctree.cpu_ticks(pid) for pid in members) - ticks
        self.figures["xserver_cpu_pct"] = 100 * (after[xserver] - before[xserver]) / 1e9 / elapsed

    def _close(self, exit_by_menu):
        self._stop_typist()
        if self.window is None:
            closed_at = time.monotonic()
            os.kill(self.leader, signal.SIGTERM)
        elif exit_by_menu:
            closed_at = self._exit_by_menu()
        else:
            closed_at = time.monotonic()
            self.x.close_window(self.window)
        gone_at = self._wait_for_tree_end(closed_at + WAIT_S)
        if gone_at is not None:
            self.figures["exit_ms"] = 1000 * (gone_at - closed_at)
        self.figures["left_behind"] = len(self.left_behind)
        self.figures["exit_status"] = self.process.wait()

    def _exit_by_menu(self):
        """File > Exit with the keyboard: Alt+F opens the menu, X chooses Exit."""
        env = {"DISPLAY": self.display}
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.window),
                        "key", "--delay", "0", "alt+f"], env=env, check=False)
        deadline = time.monotonic() + WAIT_S
        while (event := self.x.next_event(deadline)) is not None:
            if event.code == xclient.MAP_NOTIFY and event.override_redirect():
                break
        closed_at = time.monotonic()
        subprocess.run(["xdotool", "key", "--delay", "0", "x"], env=env, check=False)
        return closed_at

    def _wait_for_tree_end(self, deadline):
        """Returns the moment the last process of the tree ended, or None after deadline,
        when what is left is recorded and killed."""
        members = proctree.tree(self.leader)
        while members:
            if time.monotonic() > deadline:
                self.left_behind = sorted(members.values())
                for pid in members:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                return None
            time.sleep(POLL_S)
            self.process.poll()  # reaps the program itself
            members = {pid: name for pid, name in members.items() if proctree.alive(pid)}
            if not members:
                # A last look at the whole table, for a process that the polled set missed.
                members = proctree.tree(self.leader)
        return time.monotonic()


# The table: each figure with its target, checked on the medians (index 1 of a spread:
# min, median, max, count) except where a single run must not miss it.
FIGURES = [
    # key, label, format, target text, check(Pavlon's spread, the baseline's spread)
    ("visible_ms", "exec -> first visible window (ms)", "{:.0f}", "<= 1.05 x",
     lambda p, b: p[1] <= 1.05 * b[1]),
    ("final_window_ms", "  exec -> the window that stays (ms)", "{:.0f}", "", None),
    ("drawn_ms", "  exec -> first drawing in a window (ms)", "{:.0f}", "", None),
    ("visible_cpu_ms", "  program's CPU time until visible (ms)", "{:.0f}", "", None),
    ("caption_ms", "exec -> caption shows the page (ms)", "{:.0f}", "", None),
    ("enter_ms", "Enter -> caption (ms) [1]", "{:.0f}", "<= 1.05 x",
     lambda p, b: p[1] <= 1.05 * b[1]),
    ("pss_mib", "PSS of the tree, 2 s after (MiB)", "{:.1f}", "<= base + 10",
     lambda p, b: p[1] <= b[1] + 10),
    ("own_pss_mib", "  of it the program's process (MiB)", "{:.1f}", "", None),
    ("anon_mib", "  of it anonymous and shared memory (MiB)", "{:.1f}", "", None),
    ("processes", "  processes in the tree", "{:.0f}", "", None),
    ("idle_cpu_pct", "idle CPU of the tree, 10 s (%) [2]", "{:.3f}", "<= 0.1 %",
     lambda p, b: p[1] <= 0.1),
    ("xserver_cpu_pct", "  X server's CPU meanwhile (%)", "{:.3f}", "", None),
    ("exit_ms", "close -> last process gone (ms)", "{:.0f}", "<= 1.00 x",
     lambda p, b: p[1] <= b[1]),
    ("left_behind", "processes left behind", "{:.0f}", "0, ever", lambda p, b: p[2] == 0),
]


def spread(runs, key):
    values = [run.figures[key] for run in runs if key in run.figures]
    if not values:
        return None
    return min(values), statistics.median(values), max(values), len(values)


def table(pavlon_runs, baseline_runs):
    rows = [("figure", "Pavlon min/med/max", "baseline min/med/max", "ratio", "target", "met")]
    for key, label, fmt, target, check in FIGURES:
        p, b = spread(pavlon_runs, key), spread(baseline_runs, key)
        cells = [label]
        for s, runs in ((p, pavlon_runs), (b, baseline_runs)):
            if s is None:
                cells.append("-")
            else:
                text = " / ".join(fmt.format(v) for v in s[:3])
                cells.append(text + ("" if s[3] == len(runs) else f" ({s[3]} of {len(runs)})"))
        ratio = "-"
        if p and b and b[1] > 0:
            ratio = f"{p[1] / b[1]:.2f}"
        met = ""
        if check:
            met = "yes" if p and b and check(p, b) else "NO"
        cells += [ratio, target, met]
        rows.append(cells)
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    lines = ["  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip()
             for row in rows]
    lines.insert(1, "  ".join("-" * w for w in widths))
    return lines


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def command_output(argv):
    """What a command prints, or "unknown" if it cannot tell."""
    try:
        return subprocess.run(argv, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pavlon", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--runs", type=int, default=5, help="measured runs of each (default 5)")
    parser.add_argument("--out", required=True, help="folder for the table, runs and logs")
    parser.add_argument("--source", default=".", help="the source tree, to name its commit")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="one more variable for both programs, to try a setting")
    parser.add_argument("--no-window-manager", action="store_true",
                        help="run the session without a window manager")
    args = parser.parse_args()
    for setting in args.env:
        name, _, value = setting.partition("=")
        PROGRAM_ENVIRONMENT[name] = value

    logs = os.path.join(args.out, "bench-logs")
    shutil.rmtree(logs, ignore_errors=True)
    os.makedirs(logs)
    started = time.strftime("%Y-%m-%d %H:%M")
    load_before = load_average()
    if float(load_before.split()[0]) >= 1:
        print(f"bench: the machine is busy (load average {load_before}); times will scatter",
              file=sys.stderr)

    session = DesktopSession(window_manager=not args.no_window_manager)
    www = tempfile.mkdtemp(prefix="pavlon-bench-www-")
    server, url = start_page_server(www)
    x = xclient.XClient(session.display)
    try:
        session.wait_for_window_manager(x)
        x.select_events(x.root, xclient.SUBSTRUCTURE_NOTIFY_MASK)
        x.return_keycode = x.keycode(xclient.KEYSYM_RETURN)
        x.server_pid = session.xvfb.pid

        runs = {"pavlon": [], "baseline": []}
        counter = iter(range(1000))

        def run(kind, argv, exit_by_menu=False):
            label = f"{next(counter):02d}-{kind}"
            print(f"bench: run {label}", file=sys.stderr, flush=True)
            return Run(kind, argv, x, session, url, os.path.join(logs, label)).execute(exit_by_menu)

        # Warm-up: fills the page cache. Pavlon's leaves by File > Exit, as a person would;
        # the measured runs close the window the same way for both programs.
        warm_pavlon = run("pavlon", [args.pavlon], exit_by_menu=True)
        if warm_pavlon.size is None:
            raise SystemExit("bench: Pavlon showed no window; see " + logs)
        # The baseline's window gets the size of Pavlon's, so both draw about as much.
        geometry = "{}x{}+0+0".format(*warm_pavlon.size)
        baseline_argv = [args.baseline, "-geometry", geometry, url]
        run("baseline", baseline_argv)
        for _ in range(args.runs):
            runs["pavlon"].append(run("pavlon", [args.pavlon]))
            runs["baseline"].append(run("baseline", baseline_argv))
    finally:
        x.close()
        server.terminate()
        server.wait()
        session.end()
        shutil.rmtree(www, ignore_errors=True)

    text = report(args, runs, warm_pavlon, started, load_before, geometry, url, session)
    print(text, end="")
    with open(os.path.join(args.out, "bench-results.txt"), "w") as f:
        f.write(text)
    write_runs(os.path.join(args.out, "bench-runs.csv"), runs)


def report(args, runs, warm_pavlon, started, load_before, geometry, url, session):
    """The table with what it was measured on, and what went wrong."""
    source = command_output(["git", "-C", args.source, "describe", "--always", "--dirty"])
    engine = command_output(["dpkg-query", "-W", "-f=${Version}", "libqt6webenginecore6"])
    lines = [
        f"Pavlon against the bare-engine baseline: {args.runs} runs each, alternating, "
        "after one warm-up run each",
        f"{started}, source {source}, Qt WebEngine {engine}, "
        f"{os.cpu_count()} CPUs, load average {load_before} before, {load_average()} after",
        f"{session.describe()}, both windows {geometry}, page {url}",
        "variables given to both: "
        + (" ".join(f"{k}={v}" for k, v in PROGRAM_ENVIRONMENT.items()) or "none"),
        "",
        *table(runs["pavlon"], runs["baseline"]),
        "",
        "[1] the baseline: from its call to load the page (it loads at start) to the caption",
        "[2] % of one core, from the processes' own CPU-time clocks",
        f"Warm-up: Pavlon left by File > Exit (Alt+F, X) in "
        + (f"{warm_pavlon.figures['exit_ms']:.0f} ms" if "exit_ms" in warm_pavlon.figures
           else "no time: it did not end")
        + f", {len(warm_pavlon.left_behind)} processes left behind"
        + (f" ({', '.join(warm_pavlon.left_behind)})" if warm_pavlon.left_behind else "")
        + ".",
    ]
    for kind, kind_runs in runs.items():
        for index, run in enumerate(kind_runs):
            missing = {"visible_ms", "caption_ms", "exit_ms"} - run.figures.keys()
            if missing:
                lines.append(f"{kind} run {index}: no {', '.join(sorted(missing))}")
            if run.figures.get("exit_status", 0) != 0:
                lines.append(f"{kind} run {index}: ended with status {run.figures['exit_status']}")
    return "\n".join(lines) + "\n"


def write_runs(path, runs):
    keys = [key for key, *_ in FIGURES] + ["idle_cpu_ticks", "exit_status"]
    with open(path, "w") as f:
        header = ["program", "run"] + keys + ["left_behind_names", "memory_by_process"]
        f.write(",".join(header) + "\n")
        for kind, kind_runs in runs.items():
            for index, run in enumerate(kind_runs):
                values = [run.figures.get(key, "") for key in keys]
                cells = [f"{v:.3f}" if isinstance(v, float) else str(v) for v in values]
                cells += [" ".join(run.left_behind), run.memory_by_process]
                f.write(",".join([kind, str(index)] + cells) + "\n")


if __name__ == "__main__":
    main()
