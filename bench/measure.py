#!/usr/bin/env python3
"""Start-up, memory and idle-CPU figures of the program beside the floor.

Serves the loopback copy of the site, starts the program, the floor and a
plain two-pane program in turn, each with a home of its own, warm and cold,
and reads what the X server, the site's request log and /proc say about them.
Prints every run, the medians with their spread, the ratios of the program,
and of the plain two-pane program, to the floor, and each target with its
figure and whether it holds. It measures; it fails nothing.
Runs on a display of its own: see run-bench.sh.
"""

import argparse
import array
import collections
import ctypes
import ctypes.util
import http.server
import math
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
# The main page asks for this once it has painted, saying when on the wall
# clock (the request itself comes a round trip later over a slow link).
PAINTED_PATH = "/bench/painted"
# The live page tells how many animation frames it has drawn so far, and
# when on the wall clock (see pages/live/board.html).
FRAMES_PATH = "/bench/frames"

# Targets of the program: ratios to the floor, except where said.
LOAD_WARM_TARGET = 1.0
LOAD_COLD_TARGET = 1.1
MAPPED_WARM_TARGET = 1.1
# The slowest warm load against the median of the program's own warm loads,
# judged over at least this many runs: a stall shows as the slowest.
STALL_TARGET = 1.25
STALL_RUNS = 20
MEMORY_TARGET = 0.85
IDLE_CPU_TARGET_MS = 5.0

# What bench/main-probe.cpp writes to standard error when main is reached.
MAIN_PROBE_MARK = b"zolvat-bench-main-probe: main reached at "

POLL_SECONDS = 0.005


class Site:
    """The loopback copy of the two pages, with a log of when each path was
    first asked for, in time.monotonic() seconds."""

    def __init__(self, port, root):
        self.root = Path(root)
        self.lock = threading.Lock()
        self.first = {}
        # Each page's frame counts as they came: (time.monotonic(), count).
        self.frames = {}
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
            self.frames.clear()

    def frame_rate(self, page, start, end):
        """The page's frames per second between the two times, from the
        first and the last count it sent between them."""
        with self.lock:
            counts = [(at, count) for at, count in self.frames.get(page, ())
                      if start <= at <= end]
        if len(counts) < 2 or counts[-1][0] <= counts[0][0]:
            # A page sends its count from a frame, at most once a second:
            # with one count or none it drew about as many frames or none.
            return len(counts) / (end - start)
        (first, first_count), (last, last_count) = counts[0], counts[-1]
        return (last_count - first_count) / (last - first)

    def seen(self, key):
        with self.lock:
            return self.first.get(key)

    def serve(self, handler):
        now = time.monotonic()
        url = urllib.parse.urlsplit(handler.path)
        key = url.path
        query = urllib.parse.parse_qs(url.query)
        if url.path == BEACON_PATH:
            key = "loaded " + query.get("page", [""])[0]
        elif url.path == PAINTED_PATH:
            key = "painted " + query.get("page", [""])[0]
            now = self.monotonic_of_wall_clock(query)
        if url.path == FRAMES_PATH:
            self.note_frames(query, self.monotonic_of_wall_clock(query))
        else:
            with self.lock:
                self.first.setdefault(key, now)
        if url.path in (BEACON_PATH, PAINTED_PATH, FRAMES_PATH):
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
    def monotonic_of_wall_clock(query):
        """A page's "at" (ms of the wall clock) on this process's monotonic
        clock: over a slow link the request comes later than the event."""
        try:
            return float(query.get("at", [""])[0]) / 1000 - (time.time() - time.monotonic())
        except ValueError:
            return float("nan")

    def note_frames(self, query, at):
        try:
            count = int(query.get("count", [""])[0])
        except ValueError:
            return  # Not a count: nothing to note.
        with self.lock:
            self.frames.setdefault(query.get("page", [""])[0], []).append((at, count))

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


def drop_from_cache(paths):
    """Drops the cached pages of every file that no process maps: the kernel
    keeps the pages that some process has mapped (POSIX_FADV_DONTNEED leaves
    them alone), so a library that other programs on the machine use now
    stays in memory. Reading a file is all the advice needs, not root."""
    for path in paths:
        try:
            fd = os.open(path, os.O_RDONLY | os.O_CLOEXEC)
        except OSError:
            continue  # In an earlier run's home, gone with it.
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


class PageCache:
    """Tells how much of a file is in the page cache, from mincore(2) on a
    mapping of it that is never touched."""

    PROT_READ = 1
    MAP_SHARED = 1
    MAP_FAILED = ctypes.c_void_p(-1).value

    def __init__(self):
        libc = self.libc = ctypes.CDLL(None, use_errno=True)
        libc.mmap.restype = ctypes.c_void_p
        libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int,
                              ctypes.c_int, ctypes.c_long]
        libc.munmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
        libc.mincore.argtypes = [ctypes.c_void_p, ctypes.c_size_t,
                                 ctypes.POINTER(ctypes.c_ubyte)]
        self.page = os.sysconf("SC_PAGE_SIZE")

    def cached_bytes(self, paths):
        total = 0
        for path in paths:
            try:
                fd = os.open(path, os.O_RDONLY | os.O_CLOEXEC)
            except OSError:
                continue  # Gone with an earlier run's home: nothing cached.
            try:
                total += self.file_cached_bytes(fd)
            finally:
                os.close(fd)
        return total

    def file_cached_bytes(self, fd):
        size = os.fstat(fd).st_size
        if size == 0:
            return 0
        address = self.libc.mmap(None, size, self.PROT_READ, self.MAP_SHARED, fd, 0)
        if address in (None, self.MAP_FAILED):
            return 0  # Not a file that can be mapped: nothing to count.
        try:
            pages = (size + self.page - 1) // self.page
            resident = (ctypes.c_ubyte * pages)()
            if self.libc.mincore(address, size, resident) != 0:
                return 0
            return sum(flag & 1 for flag in resident) * self.page
        finally:
            self.libc.munmap(address, size)


def command_name(pid):
    return read_or_empty(f"/proc/{pid}/comm").strip() or "?"


def thread_cpu_ns(pids):
    """CPU time of every thread, from the scheduler's nanosecond counters:
    clock ticks are too coarse for a budget of a few milliseconds. Keyed by
    thread id, with the "process/thread" name beside the time."""
    times = {}
    for pid in pids:
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        process = command_name(pid)
        for tid in threads:
            fields = read_or_empty(f"/proc/{pid}/task/{tid}/schedstat").split()
            if fields:
                thread = read_or_empty(f"/proc/{pid}/task/{tid}/comm").strip() or "?"
                times[int(tid)] = (int(fields[0]), f"{process}/{thread}")
    return times


@dataclass
class Run:
    kind: str
    cold: bool = False
    main_ms: float = float("nan")
    requested_ms: float = float("nan")
    loaded_ms: float = float("nan")
    mapped_ms: float = float("nan")
    pss_mib: float = float("nan")
    idle_cpu_ms: float = float("nan")
    system_pss_mib: float = float("nan")
    # How much of the files the tree mapped last time was in the page cache
    # when the run started.
    cached_mib: float = float("nan")
    processes: dict = field(default_factory=dict)
    # The idle CPU by "process/thread" name, ms per 10 s.
    idle_threads: dict = field(default_factory=dict)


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
        self.page_cache = PageCache()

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

    def run(self, subject, number, cold=False, full=True):
        """One start of the subject. Warm: the files its tree mapped last
        time are read first; cold: the unmapped cached pages of every file any
        subject's tree mapped are dropped first. Memory and idle CPU are
        measured only in a full run."""
        result = Run(subject.kind, cold)
        home = tempfile.mkdtemp(prefix=f"zolvat-bench-{subject.kind}-")
        log_path = self.logs / f"{subject.kind}-{'cold-' if cold else ''}{number}.log"
        log = open(log_path, "wb")
        self.site.reset()
        if cold:
            files = set().union(*self.files.values())
            drop_from_cache(files)
        else:
            files = self.files[subject.kind]
            read_through(files)
        result.cached_mib = self.page_cache.cached_bytes(files) / (1 << 20)
        environment = self.fresh_environment(home)
        if self.args.main_probe:
            environment["LD_PRELOAD"] = self.args.main_probe
        start = time.monotonic()
        process = subprocess.Popen(subject.argv, env=environment,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        try:
            self.watch_start(process, subject, start, result)
            self.files[result.kind].update(mapped_files(process_tree(process.pid)))
            if full:
                self.measure_idle(process, start + result.loaded_ms / 1000, result)
        finally:
            self.stop(process)
            log.close()
            shutil.rmtree(home, ignore_errors=True)
        result.main_ms = main_reached_ms(log_path, start)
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
            print_timeline(subject.kind + (" cold" if result.cold else ""), start, events)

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
        scale = 10.0 / self.args.idle / 1e6
        for tid, (ns, name) in after.items():
            used = (ns - before.get(tid, (0, name))[0]) * scale
            result.idle_threads[name] = result.idle_threads.get(name, 0.0) + used
        result.idle_cpu_ms = sum(result.idle_threads.values())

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


def main_reached_ms(log_path, start):
    """When the probe saw main reached, from the run's output."""
    for line in Path(log_path).read_bytes().splitlines():
        if line.startswith(MAIN_PROBE_MARK):
            return (float(line[len(MAIN_PROBE_MARK):]) - start) * 1000
    return float("nan")


def print_timeline(kind, start, events):
    for t, what in sorted(events):
        print(f"  {kind} {(t - start) * 1000:7.1f} ms  {what}", file=sys.stderr)


def values(runs, name):
    return [v for v in (getattr(run, name) for run in runs) if not math.isnan(v)]


def median(runs, name):
    found = values(runs, name)
    return statistics.median(found) if found else float("nan")


def print_runs(runs):
    print(f"{'run':>3}  {'kind':<9}{'mode':<6}{'cached':>8}{'main':>7}{'requested':>11}"
          f"{'loaded':>8}{'mapped':>8}{'PSS':>8}{'sys PSS':>9}{'idle CPU':>10}"
          f"  processes (PSS MiB)")
    print(f"{'':>3}  {'':<9}{'':<6}{'MiB':>8}{'ms':>7}{'ms':>11}{'ms':>8}{'ms':>8}"
          f"{'MiB':>8}{'MiB':>9}{'ms/10 s':>10}")
    for number, run in runs:
        detail = ", ".join(f"{name} {kib / 1024:.1f}"
                           for name, kib in sorted(run.processes.items(), key=lambda i: -i[1]))
        print(f"{number:>3}  {run.kind:<9}{'cold' if run.cold else 'warm':<6}"
              f"{run.cached_mib:>8.0f}{run.main_ms:>7.0f}{run.requested_ms:>11.0f}"
              f"{run.loaded_ms:>8.0f}{run.mapped_ms:>8.0f}{run.pss_mib:>8.1f}"
              f"{run.system_pss_mib:>9.1f}{run.idle_cpu_ms:>10.1f}  {detail}")


def spread(runs, name, digits):
    """The median with the interquartile range, or the whole range when
    there are too few runs for quartiles."""
    found = values(runs, name)
    if not found:
        return "-"
    low, high = min(found), max(found)
    if len(found) >= 4:
        low, _, high = statistics.quantiles(found, n=4)
    return f"{statistics.median(found):.{digits}f} ({low:.{digits}f}-{high:.{digits}f})"


def ratio(program, floor, name):
    p, f = median(program, name), median(floor, name)
    return p / f if f else float("nan")


SUMMARY_ROWS = [
    ("files in the page cache (MiB)", "cached_mib", 0),
    ("exec to main (ms)", "main_ms", 0),
    ("exec to pages requested (ms)", "requested_ms", 0),
    ("exec to pages loaded (ms)", "loaded_ms", 0),
    ("exec to window mapped (ms)", "mapped_ms", 0),
    ("PSS of the process tree (MiB)", "pss_mib", 1),
    ("  the same, shared system-wide (MiB)", "system_pss_mib", 1),
    ("idle CPU (ms per 10 s)", "idle_cpu_ms", 1),
]


def print_summary(title, by_kind):
    """Medians with their spread, and each subject's ratio to the floor."""
    kinds = [k for k in ("floor", "program", "before", "two-pane") if by_kind.get(k)]
    counts = ", ".join(f"{kind} {len(by_kind[kind])}" for kind in kinds)
    print()
    print(f"{title}: medians (interquartile range) of the runs ({counts})")
    print(f"{'':<38}" + "".join(f"{kind:>26}{'x floor':>9}" for kind in kinds))
    for label, name, digits in SUMMARY_ROWS:
        if name in ("pss_mib", "system_pss_mib", "idle_cpu_ms") and not any(
                values(by_kind[kind], name) for kind in kinds):
            continue  # Cold runs measure start-up only.
        cells = ""
        for kind in kinds:
            runs = by_kind[kind]
            times = ratio(runs, by_kind["floor"], name) if "floor" in by_kind else float("nan")
            cells += f"{spread(runs, name, digits):>26}{times:>9.2f}"
        print(f"{label:<38}{cells}")


def print_idle_threads(by_kind, shown=8):
    """Where each subject's idle CPU goes: the threads that used most, each
    with its mean over the runs that measured it."""
    print()
    print("idle CPU by thread: mean ms per 10 s over the runs that measured it")
    for kind, runs in by_kind.items():
        measured = [run.idle_threads for run in runs if run.idle_threads]
        if not measured:
            continue
        totals = collections.Counter()
        for threads in measured:
            totals.update(threads)
        top = totals.most_common(shown)
        print(f"  {kind}: " + ", ".join(f"{name} {ms / len(measured):.1f}" for name, ms in top))


def verdict(holds):
    return "holds" if holds else "DOES NOT HOLD"


def print_targets(warm, cold):
    """Each target of the program with its figure and whether it holds."""
    rows = []
    floor, program = warm["floor"], warm["program"]
    load = ratio(program, floor, "loaded_ms")
    rows.append(("both pages loaded, warm", f"{load:.2f} x floor",
                 f"<= {LOAD_WARM_TARGET:.2f} x", verdict(load <= LOAD_WARM_TARGET)))
    if cold.get("floor") and cold.get("program"):
        load = ratio(cold["program"], cold["floor"], "loaded_ms")
        rows.append(("both pages loaded, cold", f"{load:.2f} x floor",
                     f"<= {LOAD_COLD_TARGET:.2f} x", verdict(load <= LOAD_COLD_TARGET)))
    else:
        rows.append(("both pages loaded, cold", "-", f"<= {LOAD_COLD_TARGET:.2f} x",
                     "not measured (--cold-runs)"))
    mapped = ratio(program, floor, "mapped_ms")
    rows.append(("window mapped, warm", f"{mapped:.2f} x floor",
                 f"<= {MAPPED_WARM_TARGET:.2f} x", verdict(mapped <= MAPPED_WARM_TARGET)))
    loads = values(program, "loaded_ms")
    stall = max(loads) / statistics.median(loads)
    # The floor's own ratio says how much of it the machine's load makes.
    floor_loads = values(floor, "loaded_ms")
    floor_stall = max(floor_loads) / statistics.median(floor_loads)
    rows.append((f"no stalls: slowest of {len(loads)} warm loads",
                 f"{stall:.2f} x median (floor {floor_stall:.2f})",
                 f"<= {STALL_TARGET:.2f} x",
                 verdict(stall <= STALL_TARGET) if len(loads) >= STALL_RUNS
                 else f"not judged (needs --runs {STALL_RUNS})"))
    memory = ratio(program, floor, "pss_mib")
    rows.append(("memory: PSS of the tree", f"{memory:.2f} x floor",
                 f"<= {MEMORY_TARGET:.2f} x", verdict(memory <= MEMORY_TARGET)))
    idle = median(program, "idle_cpu_ms")
    rows.append(("idle CPU", f"{idle:.1f} ms per 10 s", f"< {IDLE_CPU_TARGET_MS:.0f} ms",
                 verdict(idle < IDLE_CPU_TARGET_MS)))
    print()
    print(f"{'targets of the program':<38}{'figure':>30}{'target':>12}  verdict")
    for label, figure, target, said in rows:
        print(f"{label:<38}{figure:>30}{target:>12}  {said}")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True,
                        help="the port of the origin the program was built for")
    parser.add_argument("--program", required=True, help="the built zolvat-x-change")
    parser.add_argument("--floor", required=True, help="the built zolvat-bench-floor")
    parser.add_argument("--two-panes", help="the built zolvat-bench-two-panes, for reference")
    parser.add_argument("--before", help="another build of the program for the same origin "
                        "(an earlier commit, say), measured beside it as \"before\"")
    parser.add_argument("--main-probe",
                        help="the built main probe library, to time exec to main")
    parser.add_argument("--pages", default=str(Path(__file__).parent / "pages"))
    parser.add_argument("--logs", default="bench-logs", help="folder for each run's output")
    parser.add_argument("--runs", type=int, default=STALL_RUNS, help="warm runs of each")
    parser.add_argument("--memory-runs", type=int, default=9,
                        help="of the warm runs, how many also measure memory and idle CPU")
    parser.add_argument("--cold-runs", type=int, default=9, help="cold runs of each")
    parser.add_argument("--warmup", type=int, default=1, help="unmeasured runs of each first")
    parser.add_argument("--settle", type=float, default=10.0,
                        help="seconds from the load to the memory reading")
    parser.add_argument("--idle", type=float, default=10.0, help="seconds of idle CPU counted")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds allowed to load")
    parser.add_argument("--timeline", action="store_true",
                        help="show when each process started, on standard error")
    parser.add_argument("--only", choices=("floor", "program", "before", "two-pane"),
                        help="measure one of them")
    args = parser.parse_args()
    if args.runs < 1 or args.memory_runs < 1 or args.cold_runs < 0:
        parser.error("--runs and --memory-runs must be at least 1, --cold-runs at least 0")
    if args.main_probe:
        args.main_probe = str(Path(args.main_probe).resolve())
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
    if args.before:
        subjects.append(Subject("before", [args.before], (HOME_PATH, LOWER_PATH)))
    if args.only:
        subjects = [s for s in subjects if s.kind == args.only]
    display = Display()
    with Site(args.port, args.pages) as site, TrayHost(display):
        bench = Bench(args, site, display)
        for number in range(args.warmup):
            for subject in subjects:
                bench.run(subject, f"warmup{number + 1}", full=False)
        runs = []
        # Alternating spreads whatever else the machine does over all of them.
        for number in range(1, max(args.runs, args.cold_runs) + 1):
            modes = ([False] if number <= args.runs else []) + (
                [True] if number <= args.cold_runs else [])
            for cold in modes:
                for subject in subjects:
                    run = bench.run(subject, number, cold, full=not cold and
                                    number <= args.memory_runs)
                    runs.append((number, run))
                    print(f"run {number} {run.kind}{' cold' if cold else ''}: loaded "
                          f"{run.loaded_ms:.0f} ms, PSS {run.pss_mib:.1f} MiB", file=sys.stderr,
                          flush=True)
        print()
        print_runs(runs)
        for title, cold in (("warm", False), ("cold", True)):
            by_kind = {s.kind: [run for _, run in runs if run.kind == s.kind and run.cold == cold]
                       for s in subjects}
            if any(by_kind.values()):
                print_summary(title, by_kind)
        warm, cold = ({s.kind: [run for _, run in runs if run.kind == s.kind and run.cold == c]
                       for s in subjects} for c in (False, True))
        print_idle_threads(warm)
        if warm.get("floor") and warm.get("program"):
            print_targets(warm, cold)


if __name__ == "__main__":
    main()
