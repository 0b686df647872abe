"""One run of one program in a desktop session: start it, let it show a page, then whatever the
run's scenario does (let it sit idle, send it to other pages, open a new window), close it;
and the moments and figures of all that.

Moments come from the X server's own events (xclient.py): when a window is mapped, when its
caption changes, when a key or a pointer button is pressed, when a property is set; figures of
the whole process tree from /proc (proctree.py).
"""

import os
import shutil
import signal
import subprocess
import time

import proctree
import xclient

# Of each window the program creates: its mapping, its caption.
WATCHED_EVENTS = xclient.STRUCTURE_NOTIFY_MASK | xclient.PROPERTY_CHANGE_MASK
WAIT_S = 30  # for a window, a caption or the end of the tree; a run that exceeds it failed
SETTLE_S = 2  # from the caption to reading memory
IDLE_S = 10  # CPU is summed over this idle spell
GO_PAUSE_S = 0.3  # from typing an address to Enter, with the engine running
NEW_WINDOW_WAIT_S = 5  # for a page's new window: a program may open none
POLL_S = 0.002
# The temporary folder of programs started with no TMPDIR.
TEMPORARY = "/tmp"


class Program:
    """A program as the benchmark starts it.

    typed: the page is typed into its address box once its window shows (Pavlon); otherwise
    it is given the page's address as its last argument, or shows none (page=False). exact: its
    caption is the page's title exactly; otherwise the title is part of it. load_start: it
    prints the moment it asks its view to load, "load-start-ns N", on its own clock (the
    baseline). go: how it is sent to another address while its engine runs: "address" (its
    address box: Alt+A, type, Enter), "location" (its location bar: Ctrl+L, type, Enter),
    "property" (the X property _SURF_GO on its window, which surf's own Ctrl+G sets), "stdin"
    (a line on its standard input), or None."""

    def __init__(self, key, label, argv, typed=False, page=True, exact=True, env=None,
                 load_start=False, engine=None, go=None):
        self.key, self.label, self.argv = key, label, argv
        self.typed, self.page, self.exact = typed, page, exact
        self.env = env or {}
        self.load_start = load_start
        # The helper process whose switches tell how the engine draws, if it is Qt's.
        self.engine = engine
        self.go = go

    def command(self, url):
        return self.argv + ([url] if self.page and not self.typed else [])


class Run:
    def __init__(self, program, x, session, url, title, log_prefix):
        """url, title: the page the program shows first, and the title it shows then."""
        self.program = program
        self.x = x
        self.session = session
        self.url = url
        self.title = title
        self.log_prefix = log_prefix
        self.figures = {}
        self.left_behind = []
        self.written = []  # what the run left in its HOME and the temporary folder
        self.window = None  # the main window now on screen
        self.others = []  # windows that the program opened beside its main window, in order
        self.mapped = set()  # windows on screen, the window manager's frames among them
        self.own_windows = set()  # the program's windows that have been on screen
        self.first_shown_at = None
        self.first_drawn_at = None
        self.shown_at = None  # when the main window now on screen was mapped
        self.enter_at = None  # the last Enter key into the main window
        self.went_at = None  # the last _SURF_GO set on the main window
        self.clicked_at = None  # the last press of a pointer button
        self.caption_at = None
        self.awaited = None  # (title, [moment it showed, the window it showed in])
        self.typist = None
        self.size = None
        self.loads = 0  # the lines "load-start-ns" that the program has printed
        self.memory_by_process = ""
        self.drawing = ""

    def execute(self, scenario=None, exit_by_menu=False):
        """Runs the program; scenario(run), if given, runs once the first page shows."""
        user = self.session.user
        home = user.folder("pavlon-bench-home-")
        temporary = set(os.listdir(TEMPORARY))
        try:
            env = self.session.environment(home, self.program.env)
            made = {root for root, _, _ in os.walk(home)}
            started = time.time()
            self._execute(env, scenario, exit_by_menu)
            self._note_written(home, made, temporary, started)
        finally:
            shutil.rmtree(home, ignore_errors=True)
        return self

    def _execute(self, env, scenario, exit_by_menu):
        argv = self.session.user.command(self.program.command(self.url))
        stdin = subprocess.PIPE if self.program.go == "stdin" else subprocess.DEVNULL
        with open(self.log_prefix + ".out", "w") as out, open(self.log_prefix + ".err", "w") as err:
            exec_at = time.monotonic()
            self.process = subprocess.Popen(argv, env=env, stdout=out, stderr=err, stdin=stdin,
                                            start_new_session=True)
        self.leader = self.process.pid
        try:
            if not self.follow_until(lambda: self.window is not None, exec_at + WAIT_S):
                return
            self.figures["visible_ms"] = 1000 * (self.first_shown_at - exec_at)
            self.size = self.x.size(self.window)
            if self.program.typed:
                self._type_address()
            elif self._shows(self.x.text_property(self.window, "_NET_WM_NAME"), self.title):
                self.caption_at = time.monotonic()
            if self.program.page:
                if not self.follow_until(lambda: self.caption_at is not None,
                                         time.monotonic() + WAIT_S):
                    return
                self.figures["caption_ms"] = 1000 * (self.caption_at - exec_at)
                enter_at = self.enter_at if self.program.typed else self._load_start()
                if enter_at is not None:
                    self.figures["enter_ms"] = 1000 * (self.caption_at - enter_at)
            else:
                self.caption_at = time.monotonic()
            self.figures["final_window_ms"] = 1000 * (self.shown_at - exec_at)
            if self.first_drawn_at is not None:
                self.figures["drawn_ms"] = 1000 * (self.first_drawn_at - exec_at)
            self._stop_typist()
            if scenario is not None:
                scenario(self)
        finally:
            self._close(exit_by_menu)

    def _shows(self, caption, title):
        if caption is None:
            return False
        return caption == title if self.program.exact else title in caption

    def follow_until(self, done, deadline):
        """Handles the X events of the run until done() holds; False after deadline."""
        while not done():
            event = self.x.next_event(deadline)
            if event is None:
                return False
            self._handle(event)
        return True

    def settle(self, seconds=SETTLE_S):
        """Lets the program be for a while, its events handled."""
        self.follow_until(lambda: False, time.monotonic() + seconds)

    def _handle(self, event):
        code, window = event.code, event.window()
        if code == xclient.CREATE_NOTIFY and not event.override_redirect():
            # A window manager maps a program's window inside a frame of its own: the
            # window's own events tell when it is mapped.
            self.x.select_events(window, WATCHED_EVENTS)
            self.x.watch_drawing(window)
            # Events are read in bursts: the window may have been mapped already, before
            # its own events were asked for.
            if self.x.is_mapped(window):
                self._mapped(window, event.received)
        elif code == getattr(self.x, "drawing_event", None):
            if window in self.own_windows:
                self.first_drawn_at = self.first_drawn_at or event.received
        elif (press := self.x.input_press(event)) is not None:
            if press == ("key", self.x.return_keycode):
                self.enter_at = event.received
            elif press[0] == "button":
                self.clicked_at = event.received
        elif code == xclient.UNMAP_NOTIFY:
            self.mapped.discard(window)
        elif code == xclient.MAP_NOTIFY and not event.override_redirect():
            self._mapped(window, event.received)
        elif code == xclient.PROPERTY_NOTIFY and window in self.own_windows | {self.window}:
            if event.atom() == self.x.atom("_NET_WM_NAME"):
                self._caption_changed(window, event.received)
            elif event.atom() == self.x.atom("_SURF_GO") and window == self.window:
                self.went_at = event.received

    def _mapped(self, window, received):
        # Without a window manager a window's mapping is reported twice, on the root window
        # and on itself; a window manager's frame has no class of its own.
        if window in self.mapped:
            return
        self.mapped.add(window)
        if self.x.text_property(window, "WM_CLASS") is None:
            return
        self.own_windows.add(window)
        if self.caption_at is not None and window != self.window:
            # Once the first page shows, a new window is one that the program opens beside
            # its main window.
            if window not in self.others:
                self.others.append(window)
            self._caption_changed(window, received)
            return
        # Until then, a program may replace its first window (a toolkit does so when the
        # window needs another kind of surface); the figures follow the one on screen.
        self.window, self.shown_at = window, received
        if self.first_shown_at is None:
            self.first_shown_at = received
            # CPU time depends far less on what else the machine runs than wall time.
            self.figures["visible_cpu_ms"] = proctree.cpu_ns(self.leader) / 1e6
        if self.typist is not None:
            self._type_address()

    def _caption_changed(self, window, received):
        caption = self.x.text_property(window, "_NET_WM_NAME")
        if window == self.window and self.caption_at is None and self._shows(caption, self.title):
            self.caption_at = received
        if self.awaited is not None and not self.awaited[1]:
            if self._shows(caption, self.awaited[0]):
                self.awaited[1][:] = [received, window]

    def await_caption(self, title, deadline):
        """Follows the events until a window of the program shows title in its caption:
        (the moment, the window), or None after deadline."""
        self.awaited = (title, [])
        for window in [self.window] + self.others:
            if self._shows(self.x.text_property(window, "_NET_WM_NAME"), title):
                self.awaited[1][:] = [time.monotonic(), window]
        self.follow_until(lambda: self.awaited[1], deadline)
        found = self.awaited[1]
        self.awaited = None
        return tuple(found) if found else None

    def _type_address(self):
        """What a person does: click the window, Alt+A for the address box, select what it
        holds, type, Enter. Starts again on a window that replaces the one typed into."""
        self._stop_typist()
        self.typist = self.type_keys(self._address_keys(self.url))

    def _address_keys(self, url, way="address", pause=0):
        """Pavlon's address box: Alt+A, then Ctrl+A selects what it holds; Falkon's location
        bar: Ctrl+L, which selects it all (Ctrl+A there would make the address a search).
        pause: seconds between the typing and Enter."""
        box = "alt+a ctrl+a" if way == "address" else "ctrl+l"
        # One command a line: on a command line, "type" would take the rest as its text.
        return (f"windowfocus --sync {self.window}\nkey --delay 0 {box}\n"
                f"type --delay 0 {url}\n" + (f"sleep {pause}\n" if pause else "")
                + "key --delay 0 Return\n")

    def go(self, url, title):
        """Sends the program, its engine running, to another page, as a person would: the
        milliseconds from the moment it was told (the Enter key, the property set, its own
        call to load) to its caption showing title; None where it has no way or did not show
        the page."""
        way = self.program.go
        if way is None:
            return None
        self.enter_at = self.went_at = None
        loads = self.loads
        if way in ("address", "location"):
            # As a person does, who looks at what was typed before Enter: Falkon's location bar
            # would take an Enter at once after the typing for its completion's, a search.
            self.typist = self.type_keys(self._address_keys(url, way, GO_PAUSE_S))
        elif way == "property":
            self.x.set_text_property(self.window, "_SURF_GO", url)
        elif way == "stdin":
            try:
                self.process.stdin.write((url + "\n").encode())
                self.process.stdin.flush()
            except OSError:  # it has ended
                return None
        shown = self.await_caption(title, time.monotonic() + WAIT_S)
        self._stop_typist()
        told = {"address": lambda: self.enter_at, "location": lambda: self.enter_at,
                "property": lambda: self.went_at,
                "stdin": lambda: self._load_start(loads)}[way]()
        if shown is None or told is None:
            return None
        return 1000 * (shown[0] - told)

    def open_window(self, title):
        """Clicks into the middle of the page, whose button opens a window: (milliseconds from
        the click to a new window's caption showing title, None) or, where the program shows
        the page in its main window instead, (None, milliseconds to that)."""
        self.clicked_at = None
        width, height = self.size
        self.typist = self.type_keys(
            f"mousemove --window {self.window} {width // 2} {height // 2}\nclick 1\n")
        shown = self.await_caption(title, time.monotonic() + NEW_WINDOW_WAIT_S)
        self._stop_typist()
        if shown is None or self.clicked_at is None:
            return None, None
        took = 1000 * (shown[0] - self.clicked_at)
        return (took, None) if shown[1] != self.window else (None, took)

    def click_page(self, x, y):
        """Clicks at (x, y) in the main window."""
        self.type_keys(f"mousemove --window {self.window} {x} {y}\nclick 1\n").wait()

    def type_keys(self, script):
        """Runs an xdotool script against the session's display; returns the process."""
        typist = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True,
                                  env={"DISPLAY": self.session.display})
        typist.stdin.write(script)
        typist.stdin.close()
        return typist

    def _stop_typist(self):
        """Waits for the typing to end: killed, xdotool could leave a key held down."""
        if self.typist is None:
            return
        try:
            self.typist.wait(WAIT_S)
        except subprocess.TimeoutExpired:
            self.typist.kill()
            self.typist.wait()
        self.typist = None

    def _load_start(self, after=0):
        """The moment the program asked its view to load the page after the first `after` it
        loaded, which it prints on its own clock, the same as time.monotonic()."""
        if not self.program.load_start:
            return None
        with open(self.log_prefix + ".out") as f:
            moments = [int(line.split()[1]) / 1e9 for line in f
                       if line.startswith("load-start-ns ")]
        self.loads = len(moments)
        return moments[after] if len(moments) > after else None

    def note_drawing(self):
        """How the engine draws: Qt's tells its renderer to composite without the GPU when
        it draws in software."""
        if not self.program.engine:
            return
        for pid in proctree.tree(self.leader):
            try:
                # The engine's helpers write their arguments back as one line.
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    arguments = f.read().replace(b"\0", b" ").split()
            except OSError:
                continue
            if b"--type=renderer" in arguments:
                self.drawing = ("software" if b"--disable-gpu-compositing" in arguments
                                else "OpenGL")
                return

    def measure_memory(self, prefix=""):
        members = proctree.tree(self.leader)
        memory = {pid: proctree.memory_kib(pid) for pid in members}
        self.figures[prefix + "processes"] = len(members)
        self.figures[prefix + "pss_mib"] = sum(pss for pss, _ in memory.values()) / 1024
        self.figures[prefix + "own_pss_mib"] = memory.get(self.leader, (0, 0))[0] / 1024
        self.figures[prefix + "anon_mib"] = sum(anon for _, anon in memory.values()) / 1024
        # For the runs file: which process holds what, PSS/anonymous in MiB.
        self.memory_by_process = " ".join(
            f"{'main' if pid == self.leader else pid}:{pss // 1024}/{anon // 1024}"
            for pid, (pss, anon) in sorted(memory.items()))

    def measure_idle_cpu(self, prefix=""):
        members = list(proctree.tree(self.leader))
        xserver = self.x.server_pid
        before = {pid: proctree.cpu_ns(pid) for pid in members + [xserver]}
        start = time.monotonic()
        self.follow_until(lambda: False, start + IDLE_S)
        elapsed = time.monotonic() - start
        after = {pid: proctree.cpu_ns(pid) for pid in members + [xserver]}
        # A helper that ended meanwhile took its time with it; it counts as 0, never below.
        used = sum(max(0, after[pid] - before[pid]) for pid in members)
        self.figures[prefix + "idle_cpu_pct"] = 100 * used / 1e9 / elapsed
        self.figures[prefix + "xserver_cpu_pct"] = (
            100 * (after[xserver] - before[xserver]) / 1e9 / elapsed)

    def close_others(self):
        """Closes the windows that the program opened beside its main window, each by its
        close box."""
        for window in self.others:
            if window in self.mapped:
                self.x.close_window(window)
                self.follow_until(lambda: window not in self.mapped, time.monotonic() + WAIT_S)

    def _close(self, exit_by_menu):
        self._stop_typist()
        # The windows a page opened go first, so that the time is that of closing one
        # window, the program's last.
        self.close_others()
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
        if self.process.stdin:
            self.process.stdin.close()
        self.figures["exit_status"] = self.process.wait()

    def _exit_by_menu(self):
        """File > Exit with the keyboard: Alt+F opens the menu, X chooses Exit."""
        env = {"DISPLAY": self.session.display}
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

    def _note_written(self, home, made, temporary, started):
        """What the program left behind on the disk: anything in its HOME but the empty XDG
        folders the session made, and, when it runs as an ordinary user, anything new in the
        temporary folder that the user owns (as root, other programs' files there could not
        be told apart)."""
        for root, folders, files in os.walk(home):
            for name in folders + files:
                path = os.path.join(root, name)
                if path not in made:
                    self.written.append("~/" + os.path.relpath(path, home))
        if self.session.user.ordinary:
            for name in sorted(set(os.listdir(TEMPORARY)) - temporary):
                try:
                    status = os.lstat(os.path.join(TEMPORARY, name))
                except OSError:
                    continue
                if status.st_uid == self.session.user.uid and status.st_ctime >= started:
                    self.written.append(os.path.join(TEMPORARY, name))
        self.figures["written"] = len(self.written)
