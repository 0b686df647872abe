"""Figures of a program's whole process tree, read from /proc.

The program is started in a session of its own; the engine's helper processes inherit it,
so the tree is every live process in that session, plus any descendant that left it.
"""

import os
import time


def _stat(pid):
    """(command name, state, parent, session, utime + stime in clock ticks) or None."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            text = f.read()
    except OSError:
        return None
    name = text[text.index("(") + 1 : text.rindex(")")]
    fields = text[text.rindex(")") + 2 :].split()
    return name, fields[0], int(fields[1]), int(fields[3]), int(fields[11]) + int(fields[12])


def tree(leader):
    """{pid: command name} of the live processes of the tree led by leader; a zombie has
    already ended and counts as gone."""
    stats = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = _stat(int(entry))
            if stat is not None:
                stats[int(entry)] = stat
    members = {pid for pid, stat in stats.items() if stat[3] == leader}
    if leader in stats:
        members.add(leader)
    grew = True
    while grew:
        found = {pid for pid, stat in stats.items() if stat[2] in members} - members
        members |= found
        grew = bool(found)
    return {pid: stats[pid][0] for pid in members if stats[pid][1] != "Z"}


def alive(pid):
    stat = _stat(pid)
    return stat is not None and stat[1] != "Z"


def memory_kib(pid):
    """(proportional set size, its anonymous and shared-memory part) in KiB, zeros if the
    process is gone. PSS shares a library's pages among every process that maps it, other
    programs' too, so it moves with what else runs; anonymous and shared memory is shared
    within the tree only (with the X server for window pictures) and does not."""
    fields = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                name, _, rest = line.partition(":")
                if rest.strip().endswith("kB"):
                    fields[name] = int(rest.split()[0])
    except OSError:
        pass
    return fields.get("Pss", 0), fields.get("Pss_Anon", 0) + fields.get("Pss_Shmem", 0)


def cpu_ns(pid):
    """CPU time of the whole process in nanoseconds, ended threads included, 0 if it is
    gone. Read from the process's CPU-time clock (Linux's clock id for a process: the
    bitwise complement of its pid shifted left by 3, or 2 for scheduler time), because
    /proc/<pid>/stat counts in 10 ms ticks, too coarse for a 0.1% target."""
    try:
        return time.clock_gettime_ns(((~pid) << 3) | 2)
    except OSError:
        return 0


def cpu_ticks(pid):
    """utime + stime of the whole process in clock ticks, 0 if it is gone."""
    stat = _stat(pid)
    return stat[4] if stat else 0
