#!/usr/bin/env python3
"""Measures Pavlon beside the bare-engine baseline, bare windows of the same toolkit and two
other browsers from Debian, surf and Falkon, on a small page and on real pages, and prints
tables of figures, ratios and targets.

Every program runs as a desktop starts it, with no variable that configures it, in a private
desktop session (an Xvfb display, a session bus, a runtime folder and a window manager,
openbox, unless a configuration does without), each run with a fresh empty HOME, against pages
served on 127.0.0.1 by the benchmark itself (pageserver.py): a small page, and real pages that
nobody here wrote, Debian's Python manual and the reveal.js demo deck from npm, each timed to
its load event. After a warm-up, the programs run in turn, so that a slow spell of the machine
falls on all of them: 3 runs each as launched, 1 in the side configurations (--runs,
--side-runs), so that the whole benchmark takes under 20 minutes on 2 cores. The runs of each
program, in each configuration:

  small       the small page given at start (Pavlon: typed as its window shows): start-up,
              memory 2 s later, CPU over 10 idle seconds under a window manager, close
  page        each real page given at start: to its load event, memory once it has settled,
              close; Pavlon idle after the manual's page
  enter       a page whose button, clicked, opens a new window: to the new window's title,
              the memory it adds, Pavlon idle with it open; the window closed, each real page
              by Enter with the engine running (Pavlon's address box, Falkon's location bar
              after Ctrl+L, the baseline's standard input, surf's _SURF_GO property, which its
              Ctrl+G sets)
  idle        the bare label, a toolkit window whose only work is a label set from a 100 ms
              timer: its idle CPU, the floor of Pavlon's

The configurations:

  desktop     root, openbox: every program as launched
  no-wm       root, no window manager (side; no idle spells, which are for a desktop)
  user        an ordinary user (the engines' sandboxes on), openbox (side)
  opengl      root, openbox, Pavlon and the baseline made to draw with OpenGL by the user's
              own switch for it (QSG_RHI_BACKEND=opengl), the bare window with an OpenGL view:
              the small page only (not run unless named in --only)
  long-day    Pavlon walks the Python manual, 200 loads in one run, as root under openbox

The standard library and python-xlib (Debian's python3-xlib, for the X server's events); see
runs.py for what a run measures and how.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

import longday
import pageserver
import session
import xclient
from runs import SETTLE_S, Program, Run

PEER_OFFLINE = {"http_proxy": "http://127.0.0.1:9", "https_proxy": "http://127.0.0.1:9",
                "no_proxy": "127.0.0.1,localhost"}
OPENGL_SWITCH = {"QSG_RHI_BACKEND": "opengl"}
DAY_PAGES = 200
PEERS = ["surf", "falkon"]

# key, label, address on the page server: the real pages.
REAL_PAGES = [
    ("stdtypes", "Python manual, library/stdtypes.html", "manual/library/stdtypes.html"),
    ("search", "its search page, results for 'split'", "manual/search.html?q=split"),
    ("reveal", "reveal.js demo deck (npm)", "reveal/demo.html"),
]
PAGE_KEYS = [key for key, _, _ in REAL_PAGES]
ENTER_PAUSE_S = 0.5
AFTER_LOAD_S = 10  # from a real page's load to its idle spell

# scene, key, label, format: the figures of the runs, in the tables' order.
FIGURES = [
    ("small", "visible_ms", "exec -> first visible window (ms)", "{:.0f}"),
    ("small", "final_window_ms", "  exec -> the window that stays (ms)", "{:.0f}"),
    ("small", "drawn_ms", "  exec -> first drawing in a window (ms)", "{:.0f}"),
    ("small", "visible_cpu_ms", "  CPU time of the program until visible (ms)", "{:.0f}"),
    ("small", "caption_ms", "exec -> caption shows the small page (ms)", "{:.0f}"),
    ("small", "enter_ms", "  Enter -> caption, typed as the window shows (ms) [1]", "{:.0f}"),
    ("small", "again_enter_ms", "  Enter -> caption, the engine running (ms) [1]", "{:.0f}"),
    ("small", "pss_mib", "PSS of the tree, 2 s after the small page (MiB)", "{:.1f}"),
    ("small", "own_pss_mib", "  of it the program's own process (MiB)", "{:.1f}"),
    ("small", "anon_mib", "  of it anonymous and shared memory (MiB)", "{:.1f}"),
    ("small", "processes", "  processes in the tree", "{:.0f}"),
    ("small", "idle_cpu_pct", "idle CPU after the small page, 10 s (% of a core) [2]", "{:.3f}"),
    ("small", "xserver_cpu_pct", "  X server's CPU meanwhile (%)", "{:.3f}"),
    ("idle", "idle_cpu_pct", "  the bare label's idle CPU, 10 s (% of a core)", "{:.3f}"),
    ("small", "exit_ms", "close -> last process gone (ms)", "{:.0f}"),
] + [row for key, label, _ in REAL_PAGES for row in [
    (key, "caption_ms", f"{label}: exec -> load (ms)", "{:.0f}"),
    ("enter", f"{key}_enter_ms", "  Enter -> load, the engine running (ms) [3]", "{:.0f}"),
    (key, "pss_mib", "  PSS of the tree, 2 s after (MiB)", "{:.1f}"),
    (key, "exit_ms", "  close -> last process gone (ms)", "{:.0f}"),
]] + [
    ("stdtypes", "idle_cpu_pct", "idle CPU after the manual's page, 10 s (%)", "{:.3f}"),
    ("enter", "new_window_ms", "click -> the new window's title (ms) [4]", "{:.0f}"),
    ("enter", "new_window_pss_mib", "  PSS that the new window adds (MiB)", "{:.1f}"),
    ("enter", "in_place_ms", "  click -> the page in the same window (ms)", "{:.0f}"),
    ("enter", "second_idle_cpu_pct", "idle CPU with the new window open, 10 s (%)", "{:.3f}"),
    ("enter", "exit_ms", "close -> last process gone, after it all (ms)", "{:.0f}"),
    ("all", "left_behind", "processes left behind, worst run", "{:.0f}"),
    ("all", "written", "files and folders left behind, worst run [5]", "{:.0f}"),
]

# The table: scene, key, label, format.
SUMMARY = [
    ("small", "visible_ms", "exec -> window (ms)", "{:.0f}"),
    ("small", "pss_mib", "tree PSS, one small page (MiB)", "{:.0f}"),
    ("small", "idle_cpu_pct", "idle CPU (% of a core, 10 s)", "{:.2f}"),
    ("small", "exit_ms", "close -> gone (ms)", "{:.0f}"),
] + [row for key, label, _ in REAL_PAGES for row in [
    ("enter", f"{key}_enter_ms", f"{key}: Enter -> load (ms)", "{:.0f}"),
    (key, "caption_ms", f"{key}: exec -> load (ms)", "{:.0f}"),
    (key, "pss_mib", f"{key}: tree PSS (MiB)", "{:.0f}"),
]] + [
    ("enter", "new_window_ms", "new window: click -> title (ms)", "{:.0f}"),
    ("enter", "new_window_pss_mib", "new window: PSS it adds (MiB)", "{:.1f}"),
]


class Configuration:
    def __init__(self, key, title, window_manager=True, user=None, programs=None,
                 opengl=False, side=False, scenes=None):
        self.key, self.title = key, title
        # A side configuration shows how the figures shift, with fewer runs.
        self.side = side
        self.window_manager, self.user, self.opengl = window_manager, user, opengl
        self.programs = programs
        self.scenes = scenes
        self.runs = {}  # scene -> program -> [Run]
        self.labels = {}
        self.load = ""


def programs(args, user, opengl, geometry):
    """The programs of a configuration, in the order they run."""
    root = not user.ordinary
    extra = OPENGL_SWITCH if opengl else {}
    baseline_argv = [args.baseline] + (["-geometry", geometry] if geometry else [])
    found = [
        Program("pavlon", "Pavlon", [args.pavlon], typed=True, env=extra, engine=True,
                go="address"),
        Program("baseline", "baseline", baseline_argv, env=extra, load_start=True, engine=True,
                go="stdin"),
        Program("bare", "bare window", [args.bare] + (["--opengl"] if opengl else []),
                page=False),
        Program("label", "bare label", [args.label], page=False),
    ]
    if not opengl:
        # Qt 5's engine refuses to run as root with its sandbox on, and says so; it is given
        # the variable that turns it off. Neither peer is given anything else but the proxy
        # that keeps it off the outside network.
        falkon_env = dict(PEER_OFFLINE, **({"QTWEBENGINE_DISABLE_SANDBOX": "1"} if root else {}))
        found += [Program("surf", "surf", [args.surf], exact=False, env=PEER_OFFLINE,
                          go="property"),
                  Program("falkon", "Falkon", [args.falkon], exact=False, env=falkon_env,
                          go="location")]
    return found


class Scenes:
    """What each kind of run does once the program shows its first page."""

    def __init__(self, configuration, server):
        self.idle = configuration.window_manager  # idle spells are for a desktop
        self.server = server

    def runs_of(self, program):
        """The scenes that a program takes part in, in the order they run."""
        if program.key == "label":
            return ["idle"] if self.idle else []
        if not program.page:
            return ["small"]
        return ["small"] + PAGE_KEYS + ["enter"]

    def first_page(self, scene):
        """(address, title) of the page a scene's run starts with."""
        for key, _, path in REAL_PAGES:
            if scene == key:
                return self.server.url + path, pageserver.loaded_title(path)
        if scene == "enter":
            return self.server.url + "opener", pageserver.OPENER_TITLE
        return self.server.url, pageserver.PAGE_TITLE

    def scenario(self, scene):
        if scene in PAGE_KEYS:
            return lambda run: self._page(run, scene)
        return getattr(self, "_" + scene)

    def _small(self, run):
        run.settle()
        run.note_drawing()
        run.measure_memory()
        if self.idle and run.program.key != "baseline" and run.program.page:
            run.measure_idle_cpu()
        if run.program.typed:
            took = run.go(self.server.url + "again", pageserver.AGAIN_TITLE)
            if took is not None:
                run.figures["again_enter_ms"] = took

    def _idle(self, run):
        run.settle()
        run.measure_memory()
        run.measure_idle_cpu()

    def _page(self, run, key):
        run.settle()
        run.measure_memory()
        if self.idle and key == "stdtypes" and run.program.key == "pavlon":
            # The engine collects the page's garbage in bursts some seconds after its load
            # (about 4 and 8 s after, the bare engine as well); idle is what comes after.
            run.settle(AFTER_LOAD_S - SETTLE_S)
            run.measure_idle_cpu()

    def _enter(self, run):
        # The new window first, while the tree holds one small page, so that what the window
        # adds stands out from what the engine frees of earlier pages meanwhile.
        run.settle()
        run.measure_memory("opener_")
        new, in_place = run.open_window(pageserver.OPENED_TITLE)
        if in_place is not None:
            run.figures["in_place_ms"] = in_place
        if new is not None:
            run.figures["new_window_ms"] = new
            run.settle()
            run.measure_memory("new_")
            run.figures["new_window_pss_mib"] = (run.figures["new_pss_mib"]
                                                 - run.figures["opener_pss_mib"])
            if self.idle and run.program.key == "pavlon":
                run.measure_idle_cpu("second_")
            run.close_others()
        for key, _, path in REAL_PAGES:
            # A person reads the page before typing the next address; Falkon, typed into at
            # once, puts the page's address back into its location bar over the typing.
            run.settle(ENTER_PAUSE_S)
            took = run.go(self.server.url + path, pageserver.loaded_title(path))
            if took is not None:
                run.figures[f"{key}_enter_ms"] = took


def run_configuration(args, configuration, server, logs, counter, warm_all):
    """Runs the programs of a configuration in turn; warm_all: every program has a warm-up
    run first, not only Pavlon (whose warm-up gives the baseline its window size)."""
    user = session.User(configuration.user)
    desktop = session.DesktopSession(configuration.window_manager, user)
    x = xclient.XClient(desktop.display)
    load_before = load_average()
    configuration.describe = f"{configuration.title}: {desktop.describe()}, {user.describe()}"
    scenes = Scenes(configuration, server)
    try:
        desktop.wait_for_window_manager(x)
        x.select_events(x.root, xclient.SUBSTRUCTURE_NOTIFY_MASK)
        x.watch_input()
        x.return_keycode = x.keycode(xclient.KEYSYM_RETURN)
        x.server_pid = desktop.xvfb.pid

        def run(program, scene, scenario=None, **options):
            label = f"{next(counter):03d}-{configuration.key}-{scene}-{program.key}"
            print(f"bench: run {label}", file=sys.stderr, flush=True)
            url, title = scenes.first_page(scene)
            return Run(program, x, desktop, url, title,
                       os.path.join(logs, label)).execute(scenario, **options)

        # Warm-up: fills the page cache. Pavlon's leaves by File > Exit, as a person would;
        # the measured runs close every window alike. It loads the real pages too, which
        # fills the page server's cache.
        pavlon = programs(args, user, configuration.opengl, None)[0]
        warm = run(pavlon, "warm-up", exit_by_menu=True,
                   scenario=(lambda r: [r.go(server.url + path, pageserver.loaded_title(path))
                                        for _, _, path in REAL_PAGES]) if warm_all else None)
        if warm.size is None:
            raise SystemExit("bench: Pavlon showed no window; see " + logs)
        # The baseline's window gets the size of Pavlon's, so that both draw about as much.
        geometry = "{}x{}+0+0".format(*warm.size)
        configuration.warm_exit = warm
        measured = programs(args, user, configuration.opengl, geometry)
        if configuration.programs:
            measured = [p for p in measured if p.key in configuration.programs]
        configuration.labels = {p.key: p.label for p in measured}
        if warm_all:
            for program in measured[1:]:
                run(program, "warm-up")
        order = []
        for program in measured:
            for scene in scenes.runs_of(program):
                if configuration.scenes is None or scene in configuration.scenes:
                    if scene not in order:
                        order.append(scene)
        configuration.runs = {scene: {} for scene in order}
        configuration.count = args.side_runs if configuration.side else args.runs
        for _ in range(configuration.count):
            for scene in order:
                for program in measured:
                    if scene in scenes.runs_of(program):
                        configuration.runs[scene].setdefault(program.key, []).append(
                            run(program, scene, scenes.scenario(scene)))
        if configuration.key == "desktop" and "long-day" in args.only:
            day = longday.LongDay(None, server, DAY_PAGES)
            started = time.monotonic()
            print("bench: the long day", file=sys.stderr, flush=True)
            day_run = run(pavlon, "long-day", exit_by_menu=True,
                          scenario=lambda r: (day(r), r.settle(longday.MEMORY_AFTER_S),
                                              r.measure_memory(), r.measure_idle_cpu()))
            configuration.long_day = (day, day_run, time.monotonic() - started)
    finally:
        x.close()
        desktop.end()
        configuration.load = f"load average {load_before} before, {load_average()} after"


def values(configuration, scene, program, key):
    """The figure in every run of the program in the scene ("all": every scene)."""
    scenes = configuration.runs if scene == "all" else {scene: configuration.runs.get(scene, {})}
    return [run.figures[key] for runs in scenes.values() for run in runs.get(program, [])
            if key in run.figures]


def runs_of(configuration, scene, program):
    if scene == "all":
        return [r for runs in configuration.runs.values() for r in runs.get(program, [])]
    return configuration.runs.get(scene, {}).get(program, [])


def median(configuration, scene, program, key):
    found = values(configuration, scene, program, key)
    return statistics.median(found) if found else None


def figures_table(configuration):
    """Each figure of each program: median [min-max], and how many runs gave it when some
    did not; for the whole-run rows, the worst run."""
    keys = list(configuration.labels)
    rows = [["figure"] + [configuration.labels[k] + " med [min-max]" for k in keys]]
    for scene, key, label, fmt in FIGURES:
        if scene != "all" and scene not in configuration.runs:
            continue
        cells = [label]
        for program in keys:
            found = values(configuration, scene, program, key)
            runs = runs_of(configuration, scene, program)
            if not found:
                cells.append("-")
            elif scene == "all":
                cells.append(fmt.format(max(found)))
            else:
                text = (f"{fmt.format(statistics.median(found))} "
                        f"[{fmt.format(min(found))}-{fmt.format(max(found))}]")
                cells.append(text + ("" if len(found) == len(runs)
                                     else f" ({len(found)} of {len(runs)})"))
        rows.append(cells)
    drawing = ["  drawing path of the engine"]
    for program in keys:
        paths = sorted({run.drawing for run in runs_of(configuration, "small", program)
                        if run.drawing})
        drawing.append(", ".join(paths) or "-")
    rows.append(drawing)
    return layout(rows)


def summary_table(configuration):
    """The figures that matter most, as medians, with Pavlon's ratio to the best peer (the
    lower figure of surf and Falkon) and to the bare-engine baseline."""
    peers = [p for p in PEERS if p in configuration.labels]
    head = ["", "Pavlon"] + [configuration.labels[p] for p in peers]
    head += ["Pavlon / best peer", "baseline", "Pavlon / baseline"]
    rows = [head]
    for scene, key, label, fmt in SUMMARY:
        if scene not in configuration.runs:
            continue
        pavlon = median(configuration, scene, "pavlon", key)
        others = [median(configuration, scene, p, key) for p in peers]
        base = median(configuration, scene, "baseline", key)
        known = [v for v in others if v is not None]
        show = lambda v: "-" if v is None else fmt.format(v)  # noqa: E731
        rows.append([label, show(pavlon)] + [show(v) for v in others]
                    + [ratio(pavlon, min(known) if known else None), show(base),
                       ratio(pavlon, base)])
    return layout(rows)


def ratio(value, to):
    if value is None or not to:
        return "-"
    return f"{value / to:.2f}"


def layout(rows):
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    lines = ["  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip()
             for row in rows]
    lines.insert(1, "  ".join("-" * w for w in widths))
    return lines


IDLE_MARGIN = 0.05  # % of a core above the bare label that Pavlon's idle may take


def targets(configuration):
    """The targets, each on medians of the same configuration: (what, Pavlon's figure, the
    bound it is held to and from what, ratio, met)."""
    rows = []
    labels = configuration.labels
    p = lambda scene, key: median(configuration, scene, "pavlon", key)  # noqa: E731
    other = lambda program, scene, key: median(configuration, scene, program, key)  # noqa: E731
    peers = [k for k in PEERS if k in labels]

    def add(what, value, bound, source, ratio_to, fmt="{:.0f}", strict=False, scene="small"):
        if scene not in configuration.runs:
            return  # not measured in this configuration
        if value is None or bound is None:
            rows.append([what, "-" if value is None else fmt.format(value),
                         "-" if bound is None else fmt.format(bound), source, "-",
                         "no figure"])
            return
        met = value < bound if strict else value <= bound
        rows.append([what, fmt.format(value), ("< " if strict else "<= ") + fmt.format(bound),
                     source, ratio(value, ratio_to), "yes" if met else "NO"])

    def below_peers(what, scene, key, fmt="{:.0f}"):
        for peer in peers:
            add(f"{what} below {labels[peer]}'s", p(scene, key), other(peer, scene, key),
                labels[peer], other(peer, scene, key), fmt, strict=True, scene=scene)

    def near_baseline(what, scene, key, fmt="{:.0f}"):
        base = other("baseline", scene, key)
        add(f"{what} within 5 % of the baseline's", p(scene, key),
            None if base is None else 1.05 * base, "baseline + 5 %", base, fmt, scene=scene)

    bare = other("bare", "small", "visible_ms")
    add("exec -> first visible window (ms)", p("small", "visible_ms"),
        None if bare is None else bare + 20, "bare window + 20 ms", bare)
    below_peers("PSS of the tree, small page (MiB)", "small", "pss_mib", "{:.1f}")
    base_pss = other("baseline", "small", "pss_mib")
    add("PSS of the tree, small page (MiB)", p("small", "pss_mib"),
        None if base_pss is None else base_pss + 5, "baseline + 5 MiB", base_pss, "{:.1f}")
    if configuration.window_manager and "idle" in configuration.runs:
        label_idle = other("label", "idle", "idle_cpu_pct")
        for what, scene, key in [("after the small page", "small", "idle_cpu_pct"),
                                 ("after the manual's page", "stdtypes", "idle_cpu_pct"),
                                 ("with a new window open", "enter", "second_idle_cpu_pct")]:
            add(f"idle CPU {what} (% of a core)", p(scene, key),
                None if label_idle is None else label_idle + IDLE_MARGIN,
                "bare label + 0.05", label_idle, "{:.3f}", scene=scene)
    closes = [other(peer, "small", "exit_ms") for peer in peers]
    closes = [c for c in closes if c is not None]
    if peers:
        add("close -> last process gone (ms)", p("small", "exit_ms"),
            min(closes) if closes else None, "the fastest peer's",
            min(closes) if closes else None)
    add("close -> last process gone (ms)", p("small", "exit_ms"),
        other("baseline", "small", "exit_ms"), "the baseline's",
        other("baseline", "small", "exit_ms"))
    add("Enter -> caption, the engine running (ms)", p("small", "again_enter_ms"),
        other("baseline", "small", "enter_ms"), "the baseline's load-to-title",
        other("baseline", "small", "enter_ms"))
    for key, label, _ in REAL_PAGES:
        below_peers(f"{key}: exec -> load (ms)", key, "caption_ms")
        near_baseline(f"{key}: exec -> load (ms)", key, "caption_ms")
        below_peers(f"{key}: Enter -> load (ms)", "enter", f"{key}_enter_ms")
        near_baseline(f"{key}: Enter -> load (ms)", "enter", f"{key}_enter_ms")
        below_peers(f"{key}: PSS of the tree (MiB)", key, "pss_mib", "{:.1f}")
        near_baseline(f"{key}: PSS of the tree (MiB)", key, "pss_mib", "{:.1f}")
    below_peers("new window: click -> title (ms)", "enter", "new_window_ms")
    below_peers("new window: PSS it adds (MiB)", "enter", "new_window_pss_mib", "{:.1f}")
    worst_left = max((run.figures.get("left_behind", 0) for runs in configuration.runs.values()
                      for program_runs in runs.values() for run in program_runs), default=0)
    rows.append(["processes left behind, any program, any run", str(worst_left), "= 0", "",
                 "-", "yes" if worst_left == 0 else "NO"])
    written = max(values(configuration, "all", "pavlon", "written"), default=None)
    rows.append(["files Pavlon left behind, any run [5]",
                 "-" if written is None else str(written), "= 0", "", "-",
                 "no figure" if written is None else "yes" if written == 0 else "NO"])
    return layout([["target", "Pavlon", "bound", "from", "ratio", "met"]] + rows)


def notes(configuration):
    """What the tables cannot say: how each program took the page's new window, figures that
    runs did not give, runs that did not end well."""
    lines = []
    for program, runs in configuration.runs.get("enter", {}).items():
        label = configuration.labels[program]
        new = sum("new_window_ms" in r.figures for r in runs)
        in_place = sum("in_place_ms" in r.figures for r in runs)
        if new < len(runs):
            lines.append(f"{label}: the button's new window came as a window of its own in {new} "
                         f"of {len(runs)} runs, as the page in the same window in {in_place}, "
                         f"not at all in {len(runs) - new - in_place}.")
    for scene, programs_runs in configuration.runs.items():
        for program, runs in programs_runs.items():
            for index, run in enumerate(runs):
                wanted = {"visible_ms", "exit_ms"} | (
                    {"caption_ms"} if run.program.page else set())
                missing = wanted - run.figures.keys()
                if missing:
                    lines.append(f"{program} {scene} run {index}: no {', '.join(sorted(missing))}")
                if run.figures.get("exit_status", 0) != 0:
                    lines.append(f"{program} {scene} run {index}: ended with status "
                                 f"{run.figures['exit_status']}")
                if run.written and program == "pavlon":
                    lines.append(f"{program} {scene} run {index} left: "
                                 + ", ".join(run.written[:5]))
    warm = configuration.warm_exit
    lines.append(
        "Warm-up: Pavlon left by File > Exit (Alt+F, X) in "
        + (f"{warm.figures['exit_ms']:.0f} ms" if "exit_ms" in warm.figures
           else "no time: it did not end")
        + f", {len(warm.left_behind)} processes left behind.")
    return lines


def long_day_lines(configuration):
    if not hasattr(configuration, "long_day"):
        return []
    day, run, seconds = configuration.long_day
    f = run.figures
    lines = ["", f"The long day (root, openbox): Pavlon walks the Python manual, {day.steps} loads "
             f"in one run (Enter, links, Back, Forward, the search page), {seconds:.0f} s"]
    if "early_pss_mib" in f and "pss_mib" in f:
        early, late = f["early_pss_mib"], f["pss_mib"]
        lines += [
            f"  tree PSS {longday.MEMORY_AFTER_S} s after {longday.EARLY_PAGES} loads "
            f"{early:.1f} MiB, after {day.steps} "
            f"{late:.1f} MiB: {100 * (late - early) / early:+.1f} % (target within 10 %: "
            f"{'met' if abs(late - early) <= 0.1 * early else 'NOT met'})",
            f"  anonymous and shared memory {f.get('early_anon_mib', 0):.1f} -> "
            f"{f.get('anon_mib', 0):.1f} MiB; processes {f.get('early_processes', 0):.0f} -> "
            f"{f.get('processes', 0):.0f}",
        ]
    if "idle_cpu_pct" in f:
        lines.append(f"  idle CPU afterwards, focus in the address box: {f['idle_cpu_pct']:.3f} % "
                     "of a core")
    lines.append(
        "  after File > Exit: "
        + (f"{f['exit_ms']:.0f} ms to the last process gone" if "exit_ms" in f
           else "the tree did not end")
        + f", {len(run.left_behind)} processes left behind (target 0: "
        + ("met" if not run.left_behind and "exit_ms" in f else "NOT met") + ")"
        + (f", left on the disk: {', '.join(run.written[:5])}" if run.written else ""))
    lines += [f"  {failure}" for failure in day.failures[:10]]
    if len(day.failures) > 10:
        lines.append(f"  ... and {len(day.failures) - 10} more steps that did not end")
    return lines


def report(args, configurations, started, load_before, wall):
    source = command_output(["git", "-C", args.source, "describe", "--always", "--dirty"])
    versions = ", ".join(f"{name} {command_output(['dpkg-query', '-W', '-f=${Version}', pkg])}"
                         for name, pkg in [("Qt WebEngine", "libqt6webenginecore6"),
                                           ("surf", "surf"), ("Falkon", "falkon"),
                                           ("Qt 5 WebEngine", "libqt5webenginecore5"),
                                           ("Python manual", "python3.11-doc")])
    lines = [
        f"Pavlon beside the bare-engine baseline, bare windows and two other browsers: "
        f"{args.runs} runs of each in turn ({args.side_runs} in the configurations without a "
        "window manager and as an ordinary user), after a warm-up run of each in the first "
        "configuration (and of Pavlon in each)",
        f"{started}, source {source}; {versions}, reveal.js {reveal_version(args.reveal)}",
        f"{os.cpu_count()} CPUs, load average {load_before} before, {load_average()} after; "
        f"the benchmark took {wall / 60:.1f} minutes",
        "Every program is started with no variable that configures it, but: the peers a proxy "
        "on 127.0.0.1:9 that keeps them off the outside network, Falkon as root the variable "
        "that lets Qt 5's engine run without its sandbox.",
        "Pages on 127.0.0.1: a small page of a few lines, and real pages, each timed to its "
        "load event (the page server's script sets the title then): "
        + "; ".join(f"{key} = {label}" for key, label, _ in REAL_PAGES)
        + ". The baseline's window gets Pavlon's size, the other programs open as they do by "
        "themselves.",
    ]
    for configuration in configurations:
        if configuration.runs:
            lines += ["", f"== {configuration.describe}", f"   {configuration.load}", ""]
            lines += summary_table(configuration)
            lines += [""] + figures_table(configuration)
            lines += [""] + targets(configuration)
            lines += notes(configuration)
        lines += long_day_lines(configuration)
    lines += [
        "",
        "[1] Pavlon: from the Enter key, typed the moment its window shows (its engine then "
        "starts meanwhile), to the caption; then, after the idle spell, from the Enter key of a "
        "second address to its caption. The baseline: from its call to load the page, once its "
        "engine has started, to the caption.",
        "[2] % of one core, from the processes' own CPU-time clocks; Pavlon with the focus in "
        "its address box after Enter.",
        "[3] From the Enter key (Pavlon; Falkon after Ctrl+L), the _SURF_GO property set (surf) "
        "or the baseline's call to load, to the caption showing the page's title, set at its "
        "load event (the search page: once its results are shown).",
        "[4] From the press of the pointer button on the page's button, which calls "
        "window.open, to a new window's caption showing the new page's title, set at its load "
        "event. A program that opens no window of its own has no figure.",
        "[5] What is in the run's fresh HOME afterwards (but the empty XDG folders the session "
        "made) and, as an ordinary user, what is new in /tmp and owned by that user (as root, "
        "other programs' files there could not be told apart).",
    ]
    return "\n".join(lines) + "\n"


def write_runs(path, configurations):
    keys = sorted({key for c in configurations for runs in c.runs.values()
                   for program_runs in runs.values() for run in program_runs
                   for key in run.figures})
    with open(path, "w") as f:
        f.write(",".join(["configuration", "scene", "program", "run"] + keys
                         + ["drawing", "left_behind_names", "written", "memory_by_process"])
                + "\n")
        for configuration in configurations:
            for scene, programs_runs in configuration.runs.items():
                for program, runs in programs_runs.items():
                    for index, run in enumerate(runs):
                        cells = [f"{v:.3f}" if isinstance(v, float) else str(v)
                                 for v in (run.figures.get(key, "") for key in keys)]
                        cells += [run.drawing, " ".join(run.left_behind), " ".join(run.written),
                                  run.memory_by_process]
                        f.write(",".join([configuration.key, scene, program, str(index)]
                                         + cells) + "\n")


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def reveal_version(folder):
    try:
        with open(os.path.join(folder, "package.json")) as f:
            return json.load(f)["version"]
    except (OSError, ValueError, KeyError):
        return "unknown"


def command_output(argv):
    """What a command prints, or "unknown" if it cannot tell."""
    try:
        return subprocess.run(argv, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


CONFIGURATIONS = ["desktop", "no-wm", "user", "opengl", "long-day"]
DEFAULT_CONFIGURATIONS = ["desktop", "no-wm", "user", "long-day"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pavlon", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--label", required=True, help="the bare label program")
    parser.add_argument("--reveal", required=True, help="the npm package reveal.js's folder")
    parser.add_argument("--surf", default="surf")
    parser.add_argument("--falkon", default="falkon")
    parser.add_argument("--user", default="pavlon-bench",
                        help="the ordinary user of the configuration 'user'")
    parser.add_argument("--runs", type=int, default=3,
                        help="measured runs of each, as root under a window manager (default 3)")
    parser.add_argument("--side-runs", type=int, default=1,
                        help="measured runs of each without a window manager and as an ordinary "
                        "user (default 1)")
    parser.add_argument("--only", default=",".join(DEFAULT_CONFIGURATIONS),
                        help="the configurations to run, of " + ", ".join(CONFIGURATIONS)
                        + " (default all but opengl)")
    parser.add_argument("--out", required=True, help="folder for the tables, runs and logs")
    parser.add_argument("--source", default=".", help="the source tree, to name its commit")
    args = parser.parse_args()
    args.only = args.only.split(",")
    unknown = set(args.only) - set(CONFIGURATIONS)
    if unknown:
        parser.error("no configuration " + ", ".join(sorted(unknown)))

    logs = os.path.join(args.out, "bench-logs")
    shutil.rmtree(logs, ignore_errors=True)
    os.makedirs(logs)
    started = time.strftime("%Y-%m-%d %H:%M")
    load_before = load_average()
    if float(load_before.split()[0]) >= 1:
        print(f"bench: the machine is busy (load average {load_before}); times will scatter",
              file=sys.stderr)
    began = time.monotonic()

    configurations = [
        Configuration("desktop", "root, openbox, as launched"),
        Configuration("no-wm", "root, no window manager", window_manager=False, side=True),
        Configuration("user", "ordinary user, openbox", user=args.user, side=True),
        Configuration("opengl", "root, openbox, drawing with OpenGL by the user's own switch "
                      "(QSG_RHI_BACKEND=opengl; the bare window with an OpenGL view)",
                      programs=["pavlon", "baseline", "bare"], opengl=True, scenes=["small"]),
    ]
    chosen = [c for c in configurations
              if c.key in args.only or (c.key == "desktop" and "long-day" in args.only)]
    server = pageserver.PageServer(args.reveal)
    counter = iter(range(10000))
    # Ended by a signal, the benchmark still ends its sessions and programs on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit(129))
    try:
        for configuration in chosen:
            if configuration.key == "desktop" and "desktop" not in args.only:
                configuration.programs = ["pavlon"]
                configuration.scenes = []
            run_configuration(args, configuration, server, logs, counter,
                              warm_all=configuration is chosen[0])
    finally:
        server.close()

    text = report(args, chosen, started, load_before, time.monotonic() - began)
    print(text, end="")
    with open(os.path.join(args.out, "bench-results.txt"), "w") as f:
        f.write(text)
    write_runs(os.path.join(args.out, "bench-runs.csv"), chosen)


if __name__ == "__main__":
    main()
