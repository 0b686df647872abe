#!/usr/bin/env python3
"""Measures Pavlon beside the bare-engine baseline, a bare window of the same toolkit and two
other browsers from Debian, surf and Falkon, and prints tables of figures and targets.

Every program runs as a desktop starts it, with no variable that configures it, in a private
desktop session (an Xvfb display, a session bus, a runtime folder and a window manager,
openbox, unless a configuration does without), each run with a fresh empty HOME, against pages
served on 127.0.0.1 by the benchmark itself. After one warm-up run each, the programs run in
turn, so that a slow spell of the machine falls on all of them: 3 runs each as launched and
with OpenGL, 2 in the side configurations (--runs, --side-runs), so that the whole benchmark
takes about a quarter of an hour on 2 cores. The configurations:

  desktop     root, openbox: every program as launched
  no-wm       root, no window manager (side)
  user        an ordinary user (the engines' sandboxes on), openbox (side)
  opengl      root, openbox, Pavlon and the baseline made to draw with OpenGL by the user's
              own switch for it (QSG_RHI_BACKEND=opengl), the bare window with an OpenGL view
  long-day    Pavlon visits 200 pages in one run, as root under openbox

The standard library and python-xlib (Debian's python3-xlib, for the X server's events); see
runs.py for what a run measures and how.
"""

import argparse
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
from runs import Program, Run

PEER_OFFLINE = {"http_proxy": "http://127.0.0.1:9", "https_proxy": "http://127.0.0.1:9",
                "no_proxy": "127.0.0.1,localhost"}
OPENGL_SWITCH = {"QSG_RHI_BACKEND": "opengl"}
DAY_PAGES = 200

# key, label, format; the figures of a run, in the tables' order.
FIGURES = [
    ("visible_ms", "exec -> first visible window (ms)", "{:.0f}"),
    ("final_window_ms", "  exec -> the window that stays (ms)", "{:.0f}"),
    ("drawn_ms", "  exec -> first drawing in a window (ms)", "{:.0f}"),
    ("visible_cpu_ms", "  CPU time of the program until visible (ms)", "{:.0f}"),
    ("caption_ms", "exec -> caption shows the page (ms)", "{:.0f}"),
    ("enter_ms", "Enter -> caption (ms) [1]", "{:.0f}"),
    ("again_enter_ms", "  Enter -> caption, the engine running (ms) [1]", "{:.0f}"),
    ("pss_mib", "PSS of the tree, 2 s after the page (MiB)", "{:.1f}"),
    ("own_pss_mib", "  of it the program's own process (MiB)", "{:.1f}"),
    ("anon_mib", "  of it anonymous and shared memory (MiB)", "{:.1f}"),
    ("processes", "  processes in the tree", "{:.0f}"),
    ("idle_cpu_pct", "idle CPU of the tree, 10 s (% of a core) [2]", "{:.3f}"),
    ("xserver_cpu_pct", "  X server's CPU meanwhile (%)", "{:.3f}"),
    ("exit_ms", "close -> last process gone (ms)", "{:.0f}"),
    ("left_behind", "processes left behind", "{:.0f}"),
]


class Configuration:
    def __init__(self, key, title, window_manager=True, user=None, programs=None,
                 opengl=False, side=False):
        self.key, self.title = key, title
        # A side configuration shows how the figures shift, with fewer runs.
        self.side = side
        self.window_manager, self.user, self.opengl = window_manager, user, opengl
        self.programs = programs
        self.runs = {}
        self.load = ""
        self.notes = []


def programs(args, user, opengl, geometry, url):
    """The programs of a configuration, in the order they run."""
    root = not user.ordinary
    extra = OPENGL_SWITCH if opengl else {}
    baseline_argv = [args.baseline] + (["-geometry", geometry] if geometry else []) + [url]
    found = [
        Program("pavlon", "Pavlon", [args.pavlon], typed=True, env=extra, engine=True),
        Program("baseline", "baseline", baseline_argv, env=extra, load_start=True, engine=True),
        Program("bare", "bare window", [args.bare] + (["--opengl"] if opengl else []),
                page=False),
    ]
    if not opengl:
        # Qt 5's engine refuses to run as root with its sandbox on, and says so; it is given
        # the variable that turns it off. Neither peer is given anything else but the proxy
        # that keeps it off the outside network.
        falkon_env = dict(PEER_OFFLINE, **({"QTWEBENGINE_DISABLE_SANDBOX": "1"} if root else {}))
        found += [Program("surf", "surf", [args.surf, url], exact=False, env=PEER_OFFLINE),
                  Program("falkon", "Falkon", [args.falkon, url], exact=False, env=falkon_env)]
    return found


def run_configuration(args, configuration, server, logs, counter, warm_all):
    """Runs the programs of a configuration in turn; warm_all: every program has a warm-up
    run first, not only Pavlon (whose warm-up gives the baseline its window size)."""
    user = session.User(configuration.user)
    desktop = session.DesktopSession(configuration.window_manager, user)
    x = xclient.XClient(desktop.display)
    load_before = load_average()
    configuration.describe = f"{configuration.title}: {desktop.describe()}, {user.describe()}"
    try:
        desktop.wait_for_window_manager(x)
        x.select_events(x.root, xclient.SUBSTRUCTURE_NOTIFY_MASK)
        x.return_keycode = x.keycode(xclient.KEYSYM_RETURN)
        x.server_pid = desktop.xvfb.pid

        def run(program, **options):
            label = f"{next(counter):03d}-{configuration.key}-{program.key}"
            print(f"bench: run {label}", file=sys.stderr, flush=True)
            again = (server.url + "day/1", pageserver.day_title(1))
            return Run(program, x, desktop, server.url, pageserver.PAGE_TITLE,
                       os.path.join(logs, label), again).execute(**options)

        # Warm-up: fills the page cache. Pavlon's leaves by File > Exit, as a person would;
        # the measured runs close every window alike.
        pavlon = programs(args, user, configuration.opengl, None, server.url)[0]
        warm = run(pavlon, exit_by_menu=True)
        if warm.size is None:
            raise SystemExit("bench: Pavlon showed no window; see " + logs)
        # The baseline's window gets the size of Pavlon's, so that both draw about as much.
        geometry = "{}x{}+0+0".format(*warm.size)
        configuration.warm_exit = warm
        measured = programs(args, user, configuration.opengl, geometry, server.url)
        if configuration.programs:
            measured = [p for p in measured if p.key in configuration.programs]
        configuration.labels = {p.key: p.label for p in measured}
        if warm_all:
            for program in measured[1:]:
                run(program)
        configuration.runs = {p.key: [] for p in measured}
        configuration.count = args.side_runs if configuration.side else args.runs
        for _ in range(configuration.count):
            for program in measured:
                configuration.runs[program.key].append(run(program))
        if configuration.key == "desktop" and "long-day" in args.only:
            day = longday.LongDay(None, server, DAY_PAGES)
            started = time.monotonic()
            day_run = Run(pavlon, x, desktop, server.url, pageserver.PAGE_TITLE,
                          os.path.join(logs, f"{next(counter):03d}-long-day-pavlon"))
            day.run = day_run
            print("bench: the long day", file=sys.stderr, flush=True)
            day_run.execute(after_caption=day)
            configuration.long_day = (day, day_run, time.monotonic() - started)
    finally:
        x.close()
        desktop.end()
        configuration.load = f"load average {load_before} before, {load_average()} after"


def spread(runs, key):
    values = [run.figures[key] for run in runs if key in run.figures]
    if not values:
        return None
    return min(values), statistics.median(values), max(values), len(values)


def figures_table(configuration):
    """Each figure of each program: median [min-max], and how many runs gave it when some
    did not."""
    keys = list(configuration.runs)
    rows = [["figure"] + [configuration.labels[k] + " med [min-max]" for k in keys]]
    for key, label, fmt in FIGURES:
        cells = [label]
        for program in keys:
            runs = configuration.runs[program]
            s = spread(runs, key)
            if s is None:
                cells.append("-")
                continue
            text = f"{fmt.format(s[1])} [{fmt.format(s[0])}-{fmt.format(s[2])}]"
            cells.append(text + ("" if s[3] == len(runs) else f" ({s[3]} of {len(runs)})"))
        rows.append(cells)
    drawing = ["  drawing path of the engine"]
    for program in keys:
        paths = sorted({run.drawing for run in configuration.runs[program] if run.drawing})
        drawing.append(", ".join(paths) or "-")
    rows.append(drawing)
    return layout(rows)


def layout(rows):
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    lines = ["  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip()
             for row in rows]
    lines.insert(1, "  ".join("-" * w for w in widths))
    return lines


def median(configuration, program, key):
    s = spread(configuration.runs.get(program, []), key)
    return None if s is None else s[1]


def targets(configuration):
    """The targets, each on medians of the same configuration: (what, Pavlon's figure, the
    bound it is held to and from what, ratio, met)."""
    rows = []
    p = lambda key: median(configuration, "pavlon", key)  # noqa: E731
    other = lambda program, key: median(configuration, program, key)  # noqa: E731

    def add(what, value, bound, source, ratio_to, fmt="{:.0f}", strict=False):
        if value is None or bound is None:
            rows.append([what, "-", "-", source, "-", "no figure"])
            return
        met = value < bound if strict else value <= bound
        ratio = f"{value / ratio_to:.2f}" if ratio_to else "-"
        rows.append([what, fmt.format(value), ("< " if strict else "<= ") + fmt.format(bound),
                     source, ratio, "yes" if met else "NO"])

    bare = other("bare", "visible_ms")
    add("exec -> first visible window (ms)", p("visible_ms"),
        None if bare is None else bare + 20, "bare window + 20 ms", bare)
    peers = [k for k in ("surf", "falkon") if other(k, "pss_mib") is not None]
    for peer in peers:
        add(f"PSS of the tree (MiB) below {configuration.labels[peer]}'s", p("pss_mib"),
            other(peer, "pss_mib"), f"{configuration.labels[peer]}", other(peer, "pss_mib"),
            "{:.1f}", strict=True)
    base_pss = other("baseline", "pss_mib")
    add("PSS of the tree (MiB)", p("pss_mib"), None if base_pss is None else base_pss + 5,
        "baseline + 5 MiB", base_pss, "{:.1f}")
    add("idle CPU with the clock ticking (% of a core)", p("idle_cpu_pct"), 0.1,
        "0.1 % of a core", None, "{:.3f}")
    add("close -> last process gone (ms)", p("exit_ms"), other("baseline", "exit_ms"),
        "the baseline's", other("baseline", "exit_ms"))
    add("Enter -> caption, the engine running (ms)", p("again_enter_ms"),
        other("baseline", "enter_ms"), "the baseline's load-to-title", other("baseline", "enter_ms"))
    add("  Enter -> caption, typed as the window shows (ms)", p("enter_ms"),
        other("baseline", "enter_ms"), "the baseline's load-to-title", other("baseline", "enter_ms"))
    worst_left = max((run.figures.get("left_behind", 0) for runs in configuration.runs.values()
                      for run in runs), default=0)
    rows.append(["processes left behind, any program, any run", str(worst_left), "= 0", "",
                 "-", "yes" if worst_left == 0 else "NO"])
    return layout([["target", "Pavlon", "bound", "from", "ratio", "met"]] + rows)


def long_day_lines(configuration):
    if not hasattr(configuration, "long_day"):
        return []
    day, run, seconds = configuration.long_day
    f = run.figures
    lines = ["", f"The long day (root, openbox): Pavlon visits {day.pages} loopback pages in one "
             f"run (Enter, a link, Back, Forward, Refresh in turn), {seconds:.0f} s"]
    if "early_pss_mib" in f and "pss_mib" in f:
        early, late = f["early_pss_mib"], f["pss_mib"]
        growth = (late - early) / (day.steps - longday.EARLY_PAGES) * 100
        lines += [
            f"  tree PSS after {longday.EARLY_PAGES} pages {early:.1f} MiB, after {day.steps} "
            f"{late:.1f} MiB: {100 * (late - early) / early:+.1f} % (target within 10 %: "
            f"{'met' if abs(late - early) <= 0.1 * early else 'NOT met'}); growth "
            f"{growth:+.1f} MiB per 100 pages",
            f"  anonymous and shared memory {f.get('early_anon_mib', 0):.1f} -> "
            f"{f.get('anon_mib', 0):.1f} MiB; processes {f.get('early_processes', 0):.0f} -> "
            f"{f.get('processes', 0):.0f}",
        ]
    if "idle_cpu_pct" in f:
        lines.append(f"  idle CPU afterwards, focus in the address box: {f['idle_cpu_pct']:.3f} % "
                     f"of a core (target 0.1 %: "
                     f"{'met' if f['idle_cpu_pct'] <= 0.1 else 'NOT met'})")
    lines += [f"  {failure}" for failure in day.failures[:10]]
    if len(day.failures) > 10:
        lines.append(f"  ... and {len(day.failures) - 10} more steps that did not end")
    return lines


def report(args, configurations, started, load_before, wall):
    source = command_output(["git", "-C", args.source, "describe", "--always", "--dirty"])
    versions = ", ".join(f"{name} {command_output(['dpkg-query', '-W', '-f=${Version}', pkg])}"
                         for name, pkg in [("Qt WebEngine", "libqt6webenginecore6"),
                                           ("surf", "surf"), ("Falkon", "falkon"),
                                           ("Qt 5 WebEngine", "libqt5webenginecore5")])
    lines = [
        f"Pavlon beside the bare-engine baseline, a bare window and two other browsers: "
        f"{args.runs} runs each in turn ({args.side_runs} in the configurations without a window "
        "manager and as an ordinary user), after one warm-up run each in the first "
        "configuration (and of Pavlon in each)",
        f"{started}, source {source}; {versions}",
        f"{os.cpu_count()} CPUs, load average {load_before} before, {load_average()} after; "
        f"the benchmark took {wall / 60:.1f} minutes",
        "Every program is started with no variable that configures it, but: the peers a proxy "
        "on 127.0.0.1:9 that keeps them off the outside network, Falkon as root the variable "
        "that lets Qt 5's engine run without its sandbox.",
        f"Pages from {pageserver.PAGE_TITLE!r} on 127.0.0.1; the baseline's window gets Pavlon's "
        "size, the bare window and the peers open as they do by themselves.",
    ]
    for configuration in configurations:
        if not configuration.runs:
            continue
        lines += ["", f"== {configuration.describe}", f"   {configuration.load}", ""]
        lines += figures_table(configuration)
        lines += [""] + targets(configuration)
        warm = configuration.warm_exit
        lines.append(
            "Warm-up: Pavlon left by File > Exit (Alt+F, X) in "
            + (f"{warm.figures['exit_ms']:.0f} ms" if "exit_ms" in warm.figures
               else "no time: it did not end")
            + f", {len(warm.left_behind)} processes left behind.")
        for program, runs in configuration.runs.items():
            for index, run in enumerate(runs):
                wanted = {"visible_ms", "exit_ms"} | ({"caption_ms"} if run.program.page else set())
                missing = wanted - run.figures.keys()
                if missing:
                    lines.append(f"{program} run {index}: no {', '.join(sorted(missing))}")
                if run.figures.get("exit_status", 0) != 0:
                    lines.append(f"{program} run {index}: ended with status "
                                 f"{run.figures['exit_status']}")
        lines += long_day_lines(configuration)
    lines += [
        "",
        "[1] Pavlon: from the Enter key, typed the moment its window shows (its engine then "
        "starts meanwhile), to the caption; then, after the idle spell, from the Enter key of a "
        "second address to its caption. The baseline: from its call to load the page, once its "
        "engine has started, to the caption.",
        "[2] % of one core, from the processes' own CPU-time clocks; Pavlon with the focus in "
        "its address box after Enter, the bare window with the focus in its box and its clock "
        "ticking as Pavlon's does.",
    ]
    return "\n".join(lines) + "\n"


def write_runs(path, configurations):
    keys = [key for key, *_ in FIGURES] + ["exit_status"]
    with open(path, "w") as f:
        f.write(",".join(["configuration", "program", "run"] + keys
                         + ["drawing", "left_behind_names", "memory_by_process"]) + "\n")
        for configuration in configurations:
            for program, runs in configuration.runs.items():
                for index, run in enumerate(runs):
                    values = [run.figures.get(key, "") for key in keys]
                    cells = [f"{v:.3f}" if isinstance(v, float) else str(v) for v in values]
                    cells += [run.drawing, " ".join(run.left_behind), run.memory_by_process]
                    f.write(",".join([configuration.key, program, str(index)] + cells) + "\n")


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def command_output(argv):
    """What a command prints, or "unknown" if it cannot tell."""
    try:
        return subprocess.run(argv, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


CONFIGURATIONS = ["desktop", "no-wm", "user", "opengl", "long-day"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pavlon", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--surf", default="surf")
    parser.add_argument("--falkon", default="falkon")
    parser.add_argument("--user", default="pavlon-bench",
                        help="the ordinary user of the configuration 'user'")
    # About 13 minutes for all configurations on 2 cores, each run about 12 s.
    parser.add_argument("--runs", type=int, default=3,
                        help="measured runs of each, as launched and drawing with OpenGL "
                        "(default 3)")
    parser.add_argument("--side-runs", type=int, default=2,
                        help="measured runs of each without a window manager and as an ordinary "
                        "user (default 2)")
    parser.add_argument("--only", default=",".join(CONFIGURATIONS),
                        help="the configurations to run, of " + ", ".join(CONFIGURATIONS))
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
                      programs=["pavlon", "baseline", "bare"], opengl=True),
    ]
    chosen = [c for c in configurations
              if c.key in args.only or (c.key == "desktop" and "long-day" in args.only)]
    server = pageserver.PageServer()
    counter = iter(range(10000))
    # Ended by a signal, the benchmark still ends its sessions and programs on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit(129))
    try:
        for configuration in chosen:
            if configuration.key == "desktop" and "desktop" not in args.only:
                configuration.programs = ["pavlon"]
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
