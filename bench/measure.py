#!/usr/bin/env python3
"""Start-up, memory and idle-CPU figures of the program beside the floor.

Serves the loopback copy of the site, starts the program, the floor and a
plain two-pane program in turn, each with a home of its own, and reads what
the X server, the site's request log and /proc say about them. Prints every
run, the medians and the ratios of the program, and of the plain two-pane
program, to the floor. It measures; it passes or fails nothing.
Runs on a display of its own: see run-bench.sh.
"""

import argparse
import array
import collections
import ctypes
import ctypes.util
import http.server
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from dataclasses import dataclass, field
from pathlib import Path

HOME_PATH = "/obm/"
LOWER_PATH = "/obm/1.htm"
# The pages ask for this from their load handler (see pages/obm/).
BEACON_PATH = "/bench/loaded"

# Targets of the program against the floor.
LOAD_RATIO_TARGET = 0.9
MEMORY_RATIO_TARGET = 1.0
IDLE_CPU_TARGET_MS = 20.0

POLL_SECONDS = 0.005


class Site:
    """The loopback copy of the two pages, with a log of when each path was
    first asked for, in time.monotonic() seconds."""

    def __init__(self, port, root):
        self.root = Path(root)
        self.lock = threading.Lock()
        self.first = {}
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                site.serve(self)

            def log_message(self, *args):
                pass  # The log that counts is Site.first.

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()

    def reset(self):
        with self.lock:
            self.first.clear()

    def seen(self, key):
        with self.lock:
            return self.first.get(key)

    def serve(self, handler):
        now = time.monotonic()
        url = urllib.parse.urlsplit(handler.path)
        key = url.path
        if url.path == BEACON_PATH:
            key = "loaded " + urllib.parse.parse_qs(url.query).get("page", [""])[0]
        with self.lock:
            self.first.setdefault(key, now)
        if url.path == BEACON_PATH:
            self.reply(handler, 204, b"", "text/plain")
            return
        path = url.path + ("index.html" if url.path.endswith("/") else "")
        file = (self.root / path.lstrip("/")).resolve()
        if self.root.resolve() not in file.parents or not file.is_file():
            self.reply(handler, 404, b"not here\n", "text/plain")
            return
        kind = "text/html; charset=utf-8" if file.suffix in (".html", ".htm") else "text/plain"
        self.reply(handler, 200, file.read_bytes(), kind)

    @staticmethod
    def reply(handler, status, body, kind):
        handler.send_response(status)
        handler.send_header("Content-Type", kind)
        handler.send_header("Content-Length", str(len(body)))
        handler.send_header("Cache-Control", "no-cache")
        handler.end_headers()
        handler.wfile.write(body)


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
        ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


class Display:
    """Asks the X server whether a process has a window on the screen: a
    client the window manager lists, with that _NET_WM_PID, viewable."""

    IS_VIEWABLE = 2
    # Smaller windows are the program's message boxes, not its main window.
    MAIN_WINDOW_MIN = 300
    XA_CARDINAL = 6
    XA_WINDOW = 33

    def __init__(self):
        name = ctypes.util.find_library("X11")
        if name is None:
            sys.exit("measure.py: libX11 is not installed")
        x = self.x = ctypes.CDLL(name)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XGetWindowAttributes.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetSelectionOwner.restype = ctypes.c_ulong
        x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        # A window may go between listing and asking; Xlib's default handler
        # would end this script for the BadWindow that follows.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore_errors = handler_type(lambda display, event: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self.ignore_errors)
        self.display = x.XOpenDisplay(None)
        if not self.display:
            sys.exit("measure.py: cannot open the X display " + os.environ.get("DISPLAY", ""))
        self.root = x.XDefaultRootWindow(self.display)
        self.client_list = x.XInternAtom(self.display, b"_NET_CLIENT_LIST", 0)
        self.wm_pid = x.XInternAtom(self.display, b"_NET_WM_PID", 0)

    def longs(self, window, atom, kind):
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self.x.XGetWindowProperty(
            self.display, window, atom, 0, 4096, 0, kind, ctypes.byref(actual),
            ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data:
            return []
        values = list((ctypes.c_ulong * count.value).from_address(data.value))
        self.x.XFree(data)
        return values

    def has_window(self, pid):
        for window in self.longs(self.root, self.client_list, self.XA_WINDOW):
            if self.longs(window, self.wm_pid, self.XA_CARDINAL) != [pid]:
                continue
            attributes = XWindowAttributes()
            if (self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
                    and attributes.map_state == self.IS_VIEWABLE
                    and min(attributes.width, attributes.height) >= self.MAIN_WINDOW_MIN):
                return True
        return False

    def tray_served(self):
        selection = self.x.XInternAtom(self.display, b"_NET_SYSTEM_TRAY_S0", 0)
        return self.x.XGetSelectionOwner(self.display, selection) != 0


class TrayHost:
    """A notification area on the display: the program will not start
    without one to put its icon in."""

    COMMAND = ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
               "--height", "32"]

    def __init__(self, display):
        self.display = display
        self.process = None

    def __enter__(self):
        self.process = subprocess.Popen(self.COMMAND, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not self.display.tray_served():
            if self.process.poll() is not None or time.monotonic() > deadline:
                sys.exit("measure.py: the tray host (trayer) did not start")
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


def process_tree(root):
    """The process and all its descendants alive now, sandbox launchers and
    helpers included."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path("/proc", entry, "stat").read_text()
        except OSError:
            continue  # Gone while we looked.
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def read_or_empty(path):
    try:
        return Path(path).read_text()
    except OSError:
        return ""  # The process ended: it has no memory or time left to count.


def pss_kib(pid):
    for line in read_or_empty(f"/proc/{pid}/smaps_rollup").splitlines():
        if line.startswith("Pss:"):
            return int(line.split()[1])
    return 0


PAGE_KIB = os.sysconf("SC_PAGE_SIZE") // 1024
PFN_MASK = (1 << 55) - 1
PRESENT = 1 << 63


def resident_frames(pid):
    """The physical pages a process maps now, from its pagemap (their frame
    numbers are shown to root only)."""
    frames = set()
    try:
        pagemap = open(f"/proc/{pid}/pagemap", "rb")
    except OSError:
        return frames
    with pagemap:
        area = None
        for line in read_or_empty(f"/proc/{pid}/smaps").splitlines():
            head = line.split(maxsplit=1)[0]
            if "-" in head and not head.endswith(":"):
                area = [int(x, 16) for x in head.split("-")]
            elif head == "Rss:" and area and int(line.split()[1]) > 0:
                # Only areas with pages in them: the engine reserves tens of
                # gigabytes of address space that it never touches.
                first, end = (address // (PAGE_KIB * 1024) for address in area)
                try:
                    pagemap.seek(first * 8)
                    entries = array.array("Q", pagemap.read((end - first) * 8))
                except OSError:
                    continue  # [vsyscall] and areas gone since smaps was read.
                frames.update(e & PFN_MASK for e in entries if e & PRESENT)
    return frames


def tree_pss_kib(pids):
    """PSS with the sharing counted inside the tree only: each page the
    tree maps is shared among the tree's processes that map it. The system's
    PSS would also share it with any other program that maps the same
    library, and so fall whenever other WebKit programs run beside the
    benchmark."""
    frames = {pid: resident_frames(pid) for pid in pids}
    mappers = collections.Counter()
    for own in frames.values():
        mappers.update(own)
    return {pid: sum(1 / mappers[f] for f in own) * PAGE_KIB for pid, own in frames.items()}


def mapped_files(pids):
    """The files the processes map: their programs, libraries and caches."""
    files = set()
    for pid in pids:
        for line in read_or_empty(f"/proc/{pid}/maps").splitlines():
            fields = line.split(maxsplit=5)
            if len(fields) == 6 and fields[5].startswith("/"):
                files.add(fields[5].removesuffix(" (deleted)"))
    return files


def read_through(paths):
    """Reads every file once, so that all of its pages are in the page cache."""
    for path in paths:
        try:
            with open(path, "rb", buffering=0) as file:
                while file.read(1 << 20):
                    pass
        except OSError:
            continue  # In an earlier run's home, gone with it.


def command_name(pid):
    return read_or_empty(f"/proc/{pid}/comm").strip() or "?"


def thread_cpu_ns(pids):
    """CPU time of every thread, from the scheduler's nanosecond counters:
    clock ticks are too coarse for a budget of a few milliseconds."""
    times = {}
    for pid in pids:
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in threads:
            fields = read_or_empty(f"/proc/{pid}/task/{tid}/schedstat").split()
            if fields:
                times[int(tid)] = int(fields[0])
    return times


@dataclass
class Run:
    kind: str
    requested_ms: float = float("nan")
    loaded_ms: float = float("nan")
    mapped_ms: float = float("nan")
    pss_mib: float = float("nan")
    idle_cpu_ms: float = float("nan")
    system_pss_mib: float = float("nan")
    processes: dict = field(default_factory=dict)


@dataclass
class Subject:
    kind: str
    argv: list
    pages: tuple


class Bench:
    def __init__(self, args, site, display):
        self.args = args
        self.site = site
        self.display = display
        self.logs = Path(args.logs)
        self.logs.mkdir(parents=True, exist_ok=True)
        # What each kind's processes mapped in its last run. The machine may
        # page out files nobody touched for a while (DAMON's pageout does,
        # after about a minute); the subject that runs least often would
        # then start cold and the others warm.
        self.files = collections.defaultdict(set)

    @staticmethod
    def fresh_environment(home):
        env = dict(os.environ)
        for name, folder in (("HOME", "home"), ("XDG_DATA_HOME", "data"),
                             ("XDG_CACHE_HOME", "cache"), ("XDG_CONFIG_HOME", "config"),
                             ("XDG_STATE_HOME", "state"), ("XDG_RUNTIME_DIR", "runtime")):
            path = Path(home, folder)
            path.mkdir(mode=0o700)
            env[name] = str(path)
        return env

    def run(self, subject, number):
        result = Run(subject.kind)
        home = tempfile.mkdtemp(prefix=f"zolvat-bench-{subject.kind}-")
        log = open(self.logs / f"{subject.kind}-{number}.log", "wb")
        self.site.reset()
        read_through(self.files[subject.kind])
        start = time.monotonic()
        process = subprocess.Popen(subject.argv, env=self.fresh_environment(home),
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        try:
            self.watch_start(process, subject, start, result)
            self.measure_idle(process, start + result.loaded_ms / 1000, result)
        finally:
            self.stop(process)
            log.close()
            shutil.rmtree(home, ignore_errors=True)
        return result

    def watch_start(self, process, subject, start, result):
        deadline = start + self.args.timeout
        mapped = None
        appeared = {}
        while True:
            now = time.monotonic()
            if self.args.timeline:
                for pid in process_tree(process.pid):
                    appeared.setdefault(pid, (now, command_name(pid)))
            if mapped is None and self.display.has_window(process.pid):
                mapped = now
            requests = [self.site.seen(page) for page in subject.pages]
            loads = [self.site.seen("loaded " + page) for page in subject.pages]
            if mapped is not None and None not in requests and None not in loads:
                break
            if process.poll() is not None:
                raise RuntimeError(f"{subject.kind} ended early with status {process.returncode}")
            if now > deadline:
                raise RuntimeError(f"{subject.kind} did not map and load within "
                                   f"{self.args.timeout} s: mapped {mapped is not None}, "
                                   f"requests {requests}, loads {loads}")
            time.sleep(POLL_SECONDS)
        result.mapped_ms = (mapped - start) * 1000
        result.requested_ms = (max(requests) - start) * 1000
        result.loaded_ms = (max(loads) - start) * 1000
        if self.args.timeline:
            events = [(t, f"{name} {pid} started") for pid, (t, name) in appeared.items()]
            events += [(mapped, "window mapped")]
            events += [(t, f"GET {page}") for t, page in zip(requests, subject.pages)]
            events += [(t, f"loaded {page}") for t, page in zip(loads, subject.pages)]
            print_timeline(subject.kind, start, events)

    def measure_idle(self, process, loaded, result):
        time.sleep(max(0.0, loaded + self.args.settle - time.monotonic()))
        tree = process_tree(process.pid)
        self.files[result.kind].update(mapped_files(tree))
        for pid, kib in tree_pss_kib(tree).items():
            name = command_name(pid)
            result.processes[name] = result.processes.get(name, 0) + kib
        result.pss_mib = sum(result.processes.values()) / 1024
        result.system_pss_mib = sum(pss_kib(pid) for pid in tree) / 1024
        before = thread_cpu_ns(tree)
        time.sleep(self.args.idle)
        after = thread_cpu_ns(process_tree(process.pid))
        used = sum(ns - before.get(tid, 0) for tid, ns in after.items())
        result.idle_cpu_ms = used / 1e6 * (10.0 / self.args.idle)

    @staticmethod
    def stop(process):
        tree = process_tree(process.pid)
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        # The engine's processes end when their parent's connection closes;
        # any that outlive it by a few seconds are ours to end.
        deadline = time.monotonic() + 5
        for pid in tree[1:]:
            while Path(f"/proc/{pid}").exists() and time.monotonic() < deadline:
                time.sleep(0.05)
            if Path(f"/proc/{pid}").exists():
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass  # It ended just now, as it should.


def print_timeline(kind, start, events):
    for t, what in sorted(events):
        print(f"  {kind} {(t - start) * 1000:7.1f} ms  {what}", file=sys.stderr)


def median(runs, name):
    return statistics.median(getattr(run, name) for run in runs)


def print_runs(runs):
    print(f"{'run':>3}  {'kind':<8}{'requested':>11}{'loaded':>9}{'mapped':>9}"
          f"{'PSS':>9}{'sys PSS':>9}{'idle CPU':>10}  processes (PSS MiB)")
    print(f"{'':>3}  {'':<8}{'ms':>11}{'ms':>9}{'ms':>9}{'MiB':>9}{'MiB':>9}{'ms/10 s':>10}")
    for number, run in runs:
        detail = ", ".join(f"{name} {kib / 1024:.1f}"
                           for name, kib in sorted(run.processes.items(), key=lambda i: -i[1]))
        print(f"{number:>3}  {run.kind:<8}{run.requested_ms:>11.0f}{run.loaded_ms:>9.0f}"
              f"{run.mapped_ms:>9.0f}{run.pss_mib:>9.1f}{run.system_pss_mib:>9.1f}"
              f"{run.idle_cpu_ms:>10.1f}  {detail}")


def print_summary(floor, program, two_panes):
    print()
    print(f"medians of {len(program)} runs each{'':<9}{'floor':>10}{'program':>10}"
          f"{'ratio':>8}{'two-pane':>10}{'ratio':>8}  target (program)")
    rows = [
        ("exec to pages requested (ms)", "requested_ms", None),
        ("exec to pages loaded (ms)", "loaded_ms", LOAD_RATIO_TARGET),
        ("exec to window mapped (ms)", "mapped_ms", None),
        ("PSS of the process tree (MiB)", "pss_mib", MEMORY_RATIO_TARGET),
        ("  the same, shared system-wide (MiB)", "system_pss_mib", None),
        ("idle CPU (ms per 10 s)", "idle_cpu_ms", None),
    ]
    for label, name, target in rows:
        f, p = median(floor, name), median(program, name)
        ratio = p / f if f else float("nan")
        reference = "" if not two_panes else (
            f"{median(two_panes, name):>10.1f}{median(two_panes, name) / f if f else float('nan'):>8.2f}")
        verdict = ""
        if target is not None:
            verdict = f"<= {target:.2f} x  {'met' if ratio <= target else 'NOT met'}"
        elif name == "idle_cpu_ms":
            verdict = (f"program < {IDLE_CPU_TARGET_MS:.0f} ms  "
                       f"{'met' if p < IDLE_CPU_TARGET_MS else 'NOT met'}")
        print(f"{label:<36}{f:>10.1f}{p:>10.1f}{ratio:>8.2f}{reference:>18}  {verdict}")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True,
                        help="the port of the origin the program was built for")
    parser.add_argument("--program", required=True, help="the built zolvat-x-change")
    parser.add_argument("--floor", required=True, help="the built zolvat-bench-floor")
    parser.add_argument("--two-panes", help="the built zolvat-bench-two-panes, for reference")
    parser.add_argument("--pages", default=str(Path(__file__).parent / "pages"))
    parser.add_argument("--logs", default="bench-logs", help="folder for each run's output")
    parser.add_argument("--runs", type=int, default=5, help="measured runs of each")
    parser.add_argument("--warmup", type=int, default=1, help="unmeasured runs of each first")
    parser.add_argument("--settle", type=float, default=10.0,
                        help="seconds from the load to the memory reading")
    parser.add_argument("--idle", type=float, default=10.0, help="seconds of idle CPU counted")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds allowed to load")
    parser.add_argument("--timeline", action="store_true",
                        help="show when each process started, on standard error")
    parser.add_argument("--only", choices=("floor", "program", "two-pane"),
                        help="measure one of them")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    return args


def main():
    args = parse_arguments()
    origin = f"http://127.0.0.1:{args.port}"
    subjects = [
        Subject("floor", [args.floor, origin + HOME_PATH], (HOME_PATH,)),
        Subject("program", [args.program], (HOME_PATH, LOWER_PATH)),
    ]
    if args.two_panes:
        subjects.append(Subject("two-pane", [args.two_panes, origin + HOME_PATH,
                                             origin + LOWER_PATH], (HOME_PATH, LOWER_PATH)))
    if args.only:
        subjects = [s for s in subjects if s.kind == args.only]
    display = Display()
    with Site(args.port, args.pages) as site, TrayHost(display):
        bench = Bench(args, site, display)
        for number in range(args.warmup):
            for subject in subjects:
                bench.run(subject, f"warmup{number + 1}")
        runs = []
        # Alternating spreads whatever else the machine does over both.
        for number in range(1, args.runs + 1):
            for subject in subjects:
                run = bench.run(subject, number)
                runs.append((number, run))
                print(f"run {number} {run.kind}: loaded {run.loaded_ms:.0f} ms, "
                      f"PSS {run.pss_mib:.1f} MiB", file=sys.stderr, flush=True)
        print()
        print_runs(runs)
        by_kind = {s.kind: [run for _, run in runs if run.kind == s.kind] for s in subjects}
        if "floor" in by_kind and "program" in by_kind:
            print_summary(by_kind["floor"], by_kind["program"], by_kind.get("two-pane"))


if __name__ == "__main__":
    main()
