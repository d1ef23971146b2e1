"""The live page: what a page that is redrawn all day costs, shown, covered
by another window and minimized, beside an app-mode Chromium (the anchor
that counts) and the floor, rounds alternating, each run with a fresh home.

Each run: the page-fault probe (fault-probe.cpp: a fresh shared mapping
filled and read, timed, since the painting path's cost follows it); then
the tree's CPU over --window seconds by process and thread role
(tree_roles), its minor page faults by process, and each pane's frames per
second as the page counts its animation frames (pages/live/board.html);
then the same with a window over the whole screen, which the window system
reports as covering the subject's window; then minimized as a taskbar does
it, read --settle seconds after and --tray-later seconds after (the
program in the tray, the others iconified).
"""

import ctypes
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass, field

import measure
import subjects
import tree_roles

# Targets, as ratios in one sitting.
SHOWN_TARGET = 0.8  # the program's CPU per page against Chromium's, probe under PROBE_FAST_MS
SHOWN_ANY_TARGET = 1.0  # the same in any sitting
PROBE_FAST_MS = 2.0
FRAMES_TARGET = 60.0  # frames a second of each pane, shown
# Frame counts are read about once a second from the page: a pane at the
# display's pace may read a fraction above it.
FRAMES_TOLERANCE = 0.5
COVERED_FRAMES_TARGET = 1.0  # frames a second of a pane whose window is covered
TRAY_TARGET = 0.01  # the program in the tray against the program shown

# The plain two-pane program shows what the engine's own compositing costs
# for the program's two pages, where only a software GL renderer is.
KINDS = ("chromium", "floor", "program", "before", "two-pane")


class Windows:
    """The subject's top-level windows, and minimizing them as the user
    does: a WM_CHANGE_STATE request to the window manager (XIconifyWindow),
    which the program answers by going into the tray."""

    def __init__(self, display):
        self.display = display
        x = display.x
        x.XIconifyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        x.XDefaultScreen.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]

    def of(self, pid):
        d = self.display
        return [w for w in d.longs(d.root, d.client_list, d.XA_WINDOW)
                if d.longs(w, d.wm_pid, d.XA_CARDINAL) == [pid]]

    def minimize(self, pid, timeout):
        x, d = self.display.x, self.display.display
        for window in self.of(pid):
            x.XIconifyWindow(d, window, x.XDefaultScreen(d))
        x.XFlush(d)
        deadline = time.monotonic() + timeout
        while self.display.has_window(pid):
            if time.monotonic() > deadline:
                raise RuntimeError(f"the window of {pid} stayed on the screen")
            time.sleep(0.05)


class XSetWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
        ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("cursor", ctypes.c_ulong),
    ]


class Cover:
    """A plain window over the whole screen, above every other: the window
    system then tells the windows under it that nothing of them shows. It
    is not managed (override-redirect), so the window manager neither
    places it nor gives it the focus."""

    CW_BACK_PIXEL = 1 << 1
    CW_OVERRIDE_REDIRECT = 1 << 9
    INPUT_OUTPUT = 1

    def __init__(self, display):
        x, d = display.x, display.display
        self.x, self.d = x, d
        for name in ("XDisplayWidth", "XDisplayHeight"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCreateWindow.restype = ctypes.c_ulong
        x.XCreateWindow.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
            ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
            ctypes.c_ulong, ctypes.POINTER(XSetWindowAttributes)]
        for name in ("XMapRaised", "XUnmapWindow", "XDestroyWindow"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        attributes = XSetWindowAttributes(override_redirect=1, background_pixel=0)
        screen = x.XDefaultScreen(d)
        self.window = x.XCreateWindow(
            d, display.root, 0, 0, x.XDisplayWidth(d, screen), x.XDisplayHeight(d, screen), 0,
            0, self.INPUT_OUTPUT, None, self.CW_BACK_PIXEL | self.CW_OVERRIDE_REDIRECT,
            ctypes.byref(attributes))

    def __enter__(self):
        self.x.XMapRaised(self.d, self.window)
        self.x.XSync(self.d, 0)
        return self

    def __exit__(self, *exc):
        self.x.XUnmapWindow(self.d, self.window)
        self.x.XSync(self.d, 0)

    def close(self):
        self.x.XDestroyWindow(self.d, self.window)
        self.x.XSync(self.d, 0)


@dataclass
class Phase:
    """What the tree did over one reading: ms of CPU per 10 s by role and by
    thread, minor faults per 10 s by process role, frames a second by page."""
    roles: dict = field(default_factory=dict)
    threads: dict = field(default_factory=dict)
    faults: dict = field(default_factory=dict)
    frames: dict = field(default_factory=dict)

    @property
    def ms(self):
        return sum(self.roles.values())


@dataclass
class LiveRun:
    kind: str
    probe_ms: float = float("nan")
    shown: Phase = field(default_factory=Phase)
    covered: Phase = field(default_factory=Phase)
    # The first reading minimized, before a throttle that grows with the
    # time hidden has grown, and the one that counts.
    minimized_early: Phase = field(default_factory=Phase)
    minimized: Phase = field(default_factory=Phase)


def fault_probe_ms(probe):
    """The probe's reading now, in ms (NaN where it cannot run)."""
    try:
        done = subprocess.run([probe], capture_output=True, text=True, timeout=30, check=True)
        return float(done.stdout) / 1000
    except (OSError, subprocess.SubprocessError, ValueError) as failure:
        print(f"live: the page-fault probe failed: {failure}", file=sys.stderr)
        return float("nan")


def read(bench, process, pages, seconds):
    before = tree_roles.Reading(process.pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = tree_roles.Reading(process.pid)
    end = time.monotonic()
    return Phase(roles=tree_roles.by_role(before, after, end - start),
                 threads=tree_roles.by_thread(before, after, end - start),
                 faults=tree_roles.faults_by_role(before, after, end - start),
                 frames={page: bench.site.frame_rate(page, start, end) for page in pages})


def one_run(args, bench, subject, windows, cover, number):
    run = LiveRun(subject.kind)
    with subjects.started(bench, subject, f"live-{number}") as (process, _):
        time.sleep(args.settle)
        run.probe_ms = fault_probe_ms(args.fault_probe)
        run.shown = read(bench, process, subject.pages, args.window)
        with cover:
            time.sleep(args.settle)
            run.covered = read(bench, process, subject.pages, args.window)
        time.sleep(args.settle)
        windows.minimize(process.pid, args.timeout)
        hidden = time.monotonic()
        time.sleep(args.settle)
        run.minimized_early = read(bench, process, subject.pages, args.window)
        time.sleep(max(0.0, hidden + args.tray_later - time.monotonic()))
        run.minimized = read(bench, process, subject.pages, args.window)
    frames = ", ".join(f"{page} {fps:.1f}" for page, fps in run.shown.frames.items())
    print(f"live {number} {run.kind}: probe {run.probe_ms:.2f} ms, shown {run.shown.ms:.0f} ms "
          f"({frames} frames/s), covered {run.covered.ms:.0f} ms, minimized "
          f"{run.minimized_early.ms:.1f} ms, later {run.minimized.ms:.1f} ms per 10 s",
          file=sys.stderr, flush=True)
    return run


def run_live(args, bench, display):
    origin = f"http://127.0.0.1:{args.port}"
    kinds = [k for k in KINDS if (k != "before" or args.before) and
             (k != "two-pane" or args.two_panes)]
    found = subjects.of(args, origin, kinds)
    windows, cover = Windows(display), Cover(display)
    runs = []
    try:
        for number in range(1, args.rounds + 1):
            for subject in found:
                runs.append(one_run(args, bench, subject, windows, cover, number))
    finally:
        cover.close()
    print_live(runs, {s.kind: len(s.pages) for s in found})


def median_of(values):
    values = [v for v in values if v == v]
    return statistics.median(values) if values else float("nan")


def cell(values, digits=0):
    values = [v for v in values if v == v]
    if not values:
        return "-"
    return (f"{statistics.median(values):.{digits}f} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def mean_of(dicts):
    total = {}
    for one in dicts:
        for name, value in one.items():
            total[name] = total.get(name, 0.0) + value / len(dicts)
    return total


def listed(values, shown=8, digits=0):
    return ", ".join(f"{name} {value:.{digits}f}" for name, value in
                     sorted(values.items(), key=lambda item: -item[1])[:shown])


def print_live(runs, pages):
    by_kind = {kind: [r for r in runs if r.kind == kind] for kind in pages}
    probes = [r.probe_ms for r in runs]
    print()
    print(f"live page: ms of CPU per 10 s of the tree, median (range) of "
          f"{len(runs) // len(pages)} runs each; the page-fault probe read "
          f"{cell(probes, 2)} ms over the sitting")
    anchor = median_of(r.shown.ms for r in by_kind["chromium"]) / pages["chromium"]
    floor = median_of(r.shown.ms for r in by_kind["floor"]) / pages["floor"]
    print(f"{'':<10}{'shown':>20}{'per page':>10}{'x chromium':>11}{'x floor':>9}"
          f"{'covered':>18}{'minimized, early':>20}{'minimized':>18}{'x shown':>9}")
    for kind, kind_runs in by_kind.items():
        shown = median_of(r.shown.ms for r in kind_runs)
        later = median_of(r.minimized.ms for r in kind_runs)
        per_page = shown / pages[kind]
        print(f"{kind:<10}{cell([r.shown.ms for r in kind_runs]):>20}{per_page:>10.0f}"
              f"{per_page / anchor:>11.2f}{per_page / floor:>9.2f} "
              f"{cell([r.covered.ms for r in kind_runs]):>17}"
              f"{cell([r.minimized_early.ms for r in kind_runs], 1):>20}"
              f"{cell([r.minimized.ms for r in kind_runs], 1):>18}{later / shown:>9.3f}")
    print()
    print("frames a second of each pane (the page's animation frames), median (range):")
    for kind, kind_runs in by_kind.items():
        for phase in ("shown", "covered"):
            readings = [getattr(r, phase).frames for r in kind_runs]
            cells = ", ".join(
                f"{page} {cell([frames.get(page, float('nan')) for frames in readings], 1)}"
                for page in sorted({page for frames in readings for page in frames}))
            print(f"  {kind} {phase}: {cells}")
    print()
    print("shown, by role: mean ms of CPU per 10 s; minor page faults per 10 s by process")
    for kind, kind_runs in by_kind.items():
        print(f"  {kind}: {listed(mean_of([r.shown.roles for r in kind_runs]), 10)}")
        print(f"  {kind} faults: {listed(mean_of([r.shown.faults for r in kind_runs]))}")
        print(f"  {kind} threads: {listed(mean_of([r.shown.threads for r in kind_runs]), 6)}")
    print()
    print("covered and minimized, by role: mean ms of CPU per 10 s")
    for kind, kind_runs in by_kind.items():
        for phase in ("covered", "minimized_early", "minimized"):
            roles = mean_of([getattr(r, phase).roles for r in kind_runs])
            print(f"  {kind} {phase.replace('_', ', ')}: {listed(roles, 6, 1)}")
    print_targets(by_kind, pages, anchor, median_of(probes))


def print_targets(by_kind, pages, anchor, probe):
    program = by_kind["program"]
    shown = median_of(r.shown.ms for r in program)
    ratio = shown / pages["program"] / anchor
    print()
    if probe < PROBE_FAST_MS:
        print(f"target: live page shown, per page {ratio:.2f} x Chromium (<= {SHOWN_TARGET} x "
              f"where the probe reads under {PROBE_FAST_MS:g} ms; it read {probe:.2f}): "
              f"{measure.verdict(ratio <= SHOWN_TARGET)}")
    else:
        print(f"target: live page shown, per page {ratio:.2f} x Chromium (<= {SHOWN_TARGET} x "
              f"not judged: the probe read {probe:.2f} ms)")
    print(f"target: live page shown, per page {ratio:.2f} x Chromium (<= {SHOWN_ANY_TARGET} x "
          f"in any sitting): {measure.verdict(ratio <= SHOWN_ANY_TARGET)}")
    fastest = max(median_of(r.shown.frames.get(page, float("nan")) for r in program)
                  for page in {p for r in program for p in r.shown.frames})
    print(f"target: frames a second of the fastest pane {fastest:.1f} (<= {FRAMES_TARGET:g}): "
          f"{measure.verdict(fastest <= FRAMES_TARGET + FRAMES_TOLERANCE)}")
    covered = max(median_of(r.covered.frames.get(page, 0.0) for r in program)
                  for page in {p for r in program for p in r.shown.frames})
    print(f"target: covered, frames a second of the fastest pane {covered:.1f} "
          f"(<= {COVERED_FRAMES_TARGET:g}): {measure.verdict(covered <= COVERED_FRAMES_TARGET)}")
    tray = median_of(r.minimized.ms for r in program) / shown
    print(f"target: in the tray {tray * 100:.2f} % of shown (<= {TRAY_TARGET * 100:.0f} %): "
          f"{measure.verdict(tray <= TRAY_TARGET)}")
