"""One run of one program in a desktop session: start it, let it show the page, let it sit idle,
close it; and the moments and figures of all that.

Moments come from the X server's own events (xclient.py): when a window is mapped, when its
caption changes, when a key reaches it; figures of the whole process tree from /proc
(proctree.py).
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
POLL_S = 0.002


class Program:
    """A program as the benchmark starts it.

    typed: the page is typed into its address box once its window shows (Pavlon); otherwise
    it is given the page at start, or shows none (page=False). exact: its caption is the
    page's title exactly; otherwise the title is part of it. load_start: it prints the moment
    it asks its view to load, "load-start-ns N", on its own clock (the baseline)."""

    def __init__(self, key, label, argv, typed=False, page=True, exact=True, env=None,
                 load_start=False, engine=None):
        self.key, self.label, self.argv = key, label, argv
        self.typed, self.page, self.exact = typed, page, exact
        self.env = env or {}
        self.load_start = load_start
        # The helper process whose switches tell how the engine draws, if it is Qt's.
        self.engine = engine


class Run:
    def __init__(self, program, x, session, url, title, log_prefix, again=None):
        """again: (address, title) of a page that a typed program is given once more, by
        Enter, after its figures are taken, when its engine runs."""
        self.program = program
        self.again = again
        self.x = x
        self.session = session
        self.url = url
        self.title = title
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
        self.drawing = ""

    def execute(self, exit_by_menu=False, after_caption=None):
        """Runs the program; after_caption(run), if given, runs once the page shows, before
        memory and idle CPU are measured."""
        user = self.session.user
        home = user.folder("pavlon-bench-home-")
        try:
            env = self.session.environment(home, self.program.env)
            self._execute(env, exit_by_menu, after_caption)
        finally:
            shutil.rmtree(home, ignore_errors=True)
        return self

    def _execute(self, env, exit_by_menu, after_caption):
        argv = self.session.user.command(self.program.argv)
        with open(self.log_prefix + ".out", "w") as out, open(self.log_prefix + ".err", "w") as err:
            exec_at = time.monotonic()
            self.process = subprocess.Popen(argv, env=env, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL, start_new_session=True)
        self.leader = self.process.pid
        try:
            if not self.follow_until(lambda: self.window is not None, exec_at + WAIT_S):
                return
            self.figures["visible_ms"] = 1000 * (self.first_shown_at - exec_at)
            self.size = self.x.size(self.window)
            if self.program.typed:
                self._type_address()
            elif self._shows_page(self.x.text_property(self.window, "_NET_WM_NAME")):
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
            if after_caption is not None:
                after_caption(self)
            self.follow_until(lambda: False, time.monotonic() + SETTLE_S)
            self._note_drawing()
            self.measure_memory()
            self.measure_idle_cpu()
            if self.program.typed and self.again:
                self._enter_again()
        finally:
            self._close(exit_by_menu)

    def _shows_page(self, caption):
        if caption is None:
            return False
        return caption == self.title if self.program.exact else self.title in caption

    def follow_until(self, done, deadline):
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
              and self.caption_at is None
              and self._shows_page(self.x.text_property(window, "_NET_WM_NAME"))):
            self.caption_at = event.received
        if code == xclient.PROPERTY_NOTIFY and hasattr(self, "on_caption"):
            if event.atom() == self.x.atom("_NET_WM_NAME") and window == self.window:
                self.on_caption(self.x.text_property(window, "_NET_WM_NAME"), event.received)

    def _type_address(self):
        """What a person does: click the window, Alt+A for the address box, select what it
        holds, type, Enter. Starts again on a window that replaces the one typed into."""
        self._stop_typist()
        self.x.select_events(self.window, WATCHED_EVENTS | xclient.KEY_PRESS_MASK)
        # One command a line: on a command line, "type" would take the rest as its text.
        self.typist = self.type_keys(f"windowfocus --sync {self.window}\n"
                                     "key --delay 0 alt+a ctrl+a\n"
                                     f"type --delay 0 {self.url}\nkey --delay 0 Return\n")

    def _enter_again(self):
        """Enter once more, now that the engine runs: from the key to the caption."""
        url, title = self.again
        shown = []
        self.enter_at = None
        self.on_caption = lambda caption, received: caption == title and shown.append(received)
        self.typist = self.type_keys(f"windowfocus --sync {self.window}\n"
                                     "key --delay 0 alt+a ctrl+a\n"
                                     f"type --delay 0 {url}\nkey --delay 0 Return\n")
        if self.follow_until(lambda: shown, time.monotonic() + WAIT_S) and self.enter_at:
            self.figures["again_enter_ms"] = 1000 * (shown[0] - self.enter_at)
        del self.on_caption
        self._stop_typist()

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

    def _load_start(self):
        """The moment the program asked its view to load, which it prints on its own clock,
        the same as time.monotonic()."""
        if not self.program.load_start:
            return None
        with open(self.log_prefix + ".out") as f:
            for line in f:
                if line.startswith("load-start-ns "):
                    return int(line.split()[1]) / 1e9
        return None

    def _note_drawing(self):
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
