#!/usr/bin/env python3
"""What a trading day costs: the program beside the floor on a live page.

Three measures, each against the floor (one view of the same page, engine
defaults, sandbox on) in the same sitting:

  live     CPU per 10 s of the live page (pages/live/board.html) in both
           panes, shown and then with the window in the tray, by thread;
  soak     the same page for an hour (--minutes for a shorter run), the
           tree's PSS every minute, by process, and its growth per hour;
  network  start-up with the pages served over TLS through a local proxy
           that holds every chunk for a delay in each direction.

It measures; it fails nothing. Runs on a display of its own with a tray
host: see run-trading-day.sh.
"""

import argparse
import contextlib
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import measure  # noqa: E402  (the start-up benchmark's site, display and /proc readers)
import slow_tls  # noqa: E402

LIVE_PAGE = "live/board.html"
PER_10_S = 10.0

# Targets, as ratios in one sitting.
LIVE_SHOWN_TARGET = 0.6  # the program's CPU per page against the floor's
TRAY_TARGET = 0.01  # the program in the tray against the program shown
SOAK_TARGET = 0.05  # growth per hour against the tree's PSS
NETWORK_TARGET = 0.9  # both panes loaded against the floor's one page


def live_pages(folder):
    """A copy of the site in which both panes' addresses serve the live
    page: the program opens /obm/ and /obm/1.htm whatever it is built for."""
    board = Path(__file__).resolve().parent / "pages" / LIVE_PAGE
    obm = Path(folder, "obm")
    obm.mkdir(parents=True)
    for name in ("index.html", "1.htm"):
        shutil.copyfile(board, obm / name)
    return folder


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


def tree_cpu(process, seconds):
    """CPU of the whole tree over the next seconds, by "process/thread",
    scaled to ms per 10 s."""
    before = measure.thread_cpu_ns(measure.process_tree(process.pid))
    time.sleep(seconds)
    after = measure.thread_cpu_ns(measure.process_tree(process.pid))
    threads = {}
    for tid, (ns, name) in after.items():
        used = (ns - before.get(tid, (0, name))[0]) * PER_10_S / seconds / 1e6
        threads[name] = threads.get(name, 0.0) + used
    return threads


@dataclass
class LiveRun:
    kind: str
    shown: dict = field(default_factory=dict)
    tray: dict = field(default_factory=dict)
    # The first reading in the tray, before a throttle that grows with the
    # time hidden has grown.
    tray_early: dict = field(default_factory=dict)

    @property
    def shown_ms(self):
        return sum(self.shown.values())

    @property
    def tray_ms(self):
        return sum(self.tray.values())

    @property
    def tray_early_ms(self):
        return sum(self.tray_early.values())


@contextlib.contextmanager
def started(bench, subject, tag, wrapper=()):
    """The subject started with a fresh home, its window mapped and its pages
    loaded; stopped again at the end."""
    home = tempfile.mkdtemp(prefix=f"zolvat-trading-{subject.kind}-")
    log = open(bench.logs / f"{subject.kind}-{tag}.log", "wb")
    bench.site.reset()
    environment = bench.fresh_environment(home)
    start = time.monotonic()
    process = subprocess.Popen(list(wrapper) + subject.argv, env=environment,
                               stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    result = measure.Run(subject.kind)
    result.start = start
    try:
        bench.watch_start(process, subject, start, result)
        yield process, result
        with bench.site.lock:
            result.events = {key: (at - start) * 1000 for key, at in bench.site.first.items()}
    finally:
        bench.stop(process)
        log.close()
        shutil.rmtree(home, ignore_errors=True)


def subjects_of(args, origin):
    home, lower = origin + measure.HOME_PATH, origin + measure.LOWER_PATH
    both = (measure.HOME_PATH, measure.LOWER_PATH)
    found = [measure.Subject("floor", [args.floor, home], (measure.HOME_PATH,)),
             measure.Subject("program", [args.program], both)]
    if args.before:
        found.append(measure.Subject("before", [args.before], both))
    if args.two_panes:
        found.append(measure.Subject("two-pane", [args.two_panes, home, lower], both))
    return found


def mean_threads(dicts):
    total = {}
    for threads in dicts:
        for name, ms in threads.items():
            total[name] = total.get(name, 0.0) + ms / len(dicts)
    return total


def top(threads, shown=6):
    return ", ".join(f"{name} {ms:.0f}" for name, ms in
                     sorted(threads.items(), key=lambda item: -item[1])[:shown])


def run_live(args, bench, subjects, windows):
    runs = []
    for number in range(1, args.rounds + 1):
        for subject in subjects:
            with started(bench, subject, f"live-{number}") as (process, _):
                time.sleep(args.settle)
                run = LiveRun(subject.kind, shown=tree_cpu(process, args.window))
                windows.minimize(process.pid, args.timeout)
                hidden = time.monotonic()
                time.sleep(args.settle)
                run.tray_early = tree_cpu(process, args.window)
                time.sleep(max(0.0, hidden + args.tray_later - time.monotonic()))
                run.tray = tree_cpu(process, args.window)
            runs.append(run)
            print(f"live {number} {run.kind}: shown {run.shown_ms:.0f} ms, in the tray "
                  f"{run.tray_early_ms:.1f} ms, later {run.tray_ms:.1f} ms per 10 s",
                  file=sys.stderr, flush=True)
    print_live(runs, {s.kind: len(s.pages) for s in subjects}, args)


def print_live(runs, pages, args):
    print()
    print("live page: CPU of the tree, ms per 10 s, median (range) of "
          f"{len(runs) // len(pages)} runs each; minimized: program in the tray, "
          f"the others iconified; read {args.settle:g} s after minimizing (early) and "
          f"{args.tray_later:g} s after")
    by_kind = {kind: [r for r in runs if r.kind == kind] for kind in pages}
    floor_shown = statistics.median(r.shown_ms for r in by_kind["floor"])
    print(f"{'':<10}{'shown':>22}{'per page':>10}{'x floor':>9}"
          f"{'minimized, early':>22}{'minimized':>20}{'x shown':>9}")
    medians = {}
    for kind, kind_runs in by_kind.items():
        shown = [r.shown_ms for r in kind_runs]
        tray = [r.tray_ms for r in kind_runs]
        early = [r.tray_early_ms for r in kind_runs]
        per_page = statistics.median(shown) / pages[kind]
        medians[kind] = (per_page, statistics.median(tray) / statistics.median(shown))
        print(f"{kind:<10}{statistics.median(shown):>8.0f} ({min(shown):.0f}-{max(shown):.0f})"
              f"{per_page:>10.0f}{per_page / floor_shown:>9.2f}"
              f"{statistics.median(early):>10.1f} ({min(early):.1f}-{max(early):.1f})"
              f"{statistics.median(tray):>8.1f} ({min(tray):.1f}-{max(tray):.1f})"
              f"{medians[kind][1]:>9.3f}")
    print()
    print("by thread, mean ms per 10 s:")
    for kind, kind_runs in by_kind.items():
        print(f"  {kind} shown: {top(mean_threads([r.shown for r in kind_runs]))}")
        print(f"  {kind} minimized, early: "
              f"{top(mean_threads([r.tray_early for r in kind_runs]))}")
        print(f"  {kind} minimized: {top(mean_threads([r.tray for r in kind_runs]))}")
    shown_ratio = medians["program"][0] / floor_shown
    tray_ratio = medians["program"][1]
    print()
    print(f"target: live page shown, per page {shown_ratio:.2f} x floor "
          f"(<= {LIVE_SHOWN_TARGET} x): {measure.verdict(shown_ratio <= LIVE_SHOWN_TARGET)}")
    print(f"target: in the tray {tray_ratio * 100:.2f} % of shown "
          f"(<= {TRAY_TARGET * 100:.0f} %): {measure.verdict(tray_ratio <= TRAY_TARGET)}")


def smaps_rollup_kib(pid, key):
    for line in measure.read_or_empty(f"/proc/{pid}/smaps_rollup").splitlines():
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0


def role_of(pid, root):
    """The part of the tree a process plays: the subject itself, a web
    process (numbered by start order), the network process, or a helper."""
    name = measure.command_name(pid)
    if pid == root:
        return "own"
    if name.startswith("WebKitWebProces"):
        return "web"
    if name.startswith("WebKitNetworkPr"):
        return "network"
    return "helpers"


def soak_sample(process):
    tree = measure.process_tree(process.pid)
    pss = measure.tree_pss_kib(tree)
    sample = {}
    webs = sorted(pid for pid in tree if role_of(pid, process.pid) == "web")
    for pid, kib in pss.items():
        role = role_of(pid, process.pid)
        if role == "web":
            role = f"web{webs.index(pid) + 1}"
        anon = smaps_rollup_kib(pid, "Pss_Anon")
        total, heap = sample.get(role, (0.0, 0.0))
        sample[role] = (total + kib / 1024, heap + anon / 1024)
    return sample


def slope_per_hour(points):
    """Least-squares growth of (minute, MiB) points, MiB per hour."""
    if len(points) < 2:
        return float("nan")
    xs, ys = zip(*points)
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    spread = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / spread * 60 if spread else 0.0


def run_soak(args, bench, subjects):
    """Both subjects run at once on the live page, so that they share the
    sitting; the tree's PSS of each is read every --interval seconds."""
    subjects = [s for s in subjects if s.kind in ("floor", "program", "before")]
    baseline = min(10.0, args.minutes / 2)
    samples = {s.kind: [] for s in subjects}
    with contextlib.ExitStack() as stack:
        processes = {}
        for subject in subjects:
            # The site's log is shared: each start is awaited before the next.
            processes[subject.kind], _ = stack.enter_context(started(bench, subject, "soak"))
        begin = time.monotonic()
        minute = 0.0
        while minute <= args.minutes + 1e-6:
            time.sleep(max(0.0, begin + minute * 60 - time.monotonic()))
            line = []
            for kind, process in processes.items():
                if process.poll() is not None:
                    raise RuntimeError(f"{kind} ended during the soak")
                sample = soak_sample(process)
                samples[kind].append((minute, sample))
                line.append(f"{kind} {sum(v[0] for v in sample.values()):.0f} MiB")
            print(f"soak {minute:5.1f} min: " + ", ".join(line), file=sys.stderr, flush=True)
            minute += args.interval / 60
    print_soak(samples, baseline, args.minutes)


def print_soak(samples, baseline, minutes):
    print()
    print(f"soak: the live page for {minutes:g} min; PSS of the tree (sharing inside the "
          f"tree), MiB; growth from {baseline:g} min to the end")
    for kind, points in samples.items():
        roles = sorted({role for _, sample in points for role in sample})
        print(f"  {kind}: minute, tree, " + ", ".join(f"{r} (anon)" for r in roles))
        for minute, sample in points:
            cells = ", ".join(f"{sample.get(r, (0, 0))[0]:.0f} ({sample.get(r, (0, 0))[1]:.0f})"
                              for r in roles)
            print(f"    {minute:5.1f}  {sum(v[0] for v in sample.values()):6.1f}  {cells}")
        after = [(m, s) for m, s in points if m >= baseline - 1e-6]
        tree = [(m, sum(v[0] for v in s.values())) for m, s in after]
        first, last = tree[0], tree[-1]
        hours = (last[0] - first[0]) / 60 or float("nan")
        growth = (last[1] - first[1]) / hours
        slope = slope_per_hour(tree)
        low, high = min(v for _, v in tree), max(v for _, v in tree)
        print(f"  {kind}: tree {first[1]:.0f} -> {last[1]:.0f} MiB (range {low:.0f}-{high:.0f}):"
              f" end to end {growth:+.1f} MiB per hour, fitted {slope:+.1f} MiB per hour")
        for role in roles:
            fitted = slope_per_hour([(m, s.get(role, (0, 0))[0]) for m, s in after])
            heap = slope_per_hour([(m, s.get(role, (0, 0))[1]) for m, s in after])
            print(f"    {role}: fitted {fitted:+.1f} MiB per hour, of it anonymous {heap:+.1f}")
        if kind == "program":
            share = slope / first[1]
            print(f"target: soak growth {share * 100:.1f} % of the tree per hour "
                  f"(<= {SOAK_TARGET * 100:.0f} %): {measure.verdict(share <= SOAK_TARGET)}")


def run_network(args, display):
    """Start-up through the delaying proxy: the program built for
    https://localhost:PORT, PORT the proxy's, the floor given the same
    address, both with the usual two pages. Both run with the test
    authority's certificate beside the system's, in a mount namespace of
    their own (see slow_tls). Each protocol (--protocols) has a server of
    its own behind the proxy: Python's, which speaks HTTP/1.1, or nghttpx,
    which offers HTTP/2 in front of the same pages."""
    pages = Path(__file__).resolve().parent / "pages"
    with tempfile.TemporaryDirectory(prefix="zolvat-trading-ca-") as folder:
        authority = slow_tls.TestAuthority(folder, "localhost")
        subjects = subjects_of(args, f"https://localhost:{args.proxy_port}")
        subjects = [s for s in subjects if s.kind != "before"]
        for subject in subjects:
            if subject.kind == "program":
                subject.argv = [args.tls_program]
        if args.tls_before:
            subjects.insert(2, measure.Subject("before", [args.tls_before],
                                               (measure.HOME_PATH, measure.LOWER_PATH)))
        wrapper = slow_tls.trusting_wrapper(authority.bundle)
        results = {}
        with contextlib.ExitStack() as stack:
            servers = {}
            for protocol in args.protocols:
                servers[protocol] = stack.enter_context(served(protocol, pages, authority,
                                                               folder))
            for protocol, (site, port, front) in servers.items():
                bench = measure.Bench(args, site, display)
                for delay in args.delays:
                    network = f"{delay} ms {protocol}"
                    with slow_tls.DelayProxy(args.proxy_port, port, delay / 1000) as proxy:
                        for number in range(args.warmup + args.runs):
                            for subject in subjects:
                                try:
                                    run = network_run(bench, subject, proxy, front,
                                                      f"net{delay}-{protocol}-{number}",
                                                      wrapper)
                                except RuntimeError as failure:
                                    # One start that failed (a subject that crashed,
                                    # seen under heavy load) is told and left out.
                                    print(f"network {network} {subject.kind}: {failure}",
                                          file=sys.stderr, flush=True)
                                    continue
                                if number >= args.warmup:
                                    results.setdefault((network, subject.kind), []).append(run)
                                print(f"network {network} {subject.kind}: loaded "
                                      f"{run.loaded_ms:.0f} ms, mapped {run.mapped_ms:.0f} ms, "
                                      f"{run.connections} connections over {run.spoken}",
                                      file=sys.stderr, flush=True)
        networks = [f"{d} ms {p}" for p in args.protocols for d in args.delays]
        print_network(results, networks, [s.kind for s in subjects])


@contextlib.contextmanager
def served(protocol, pages, authority, folder):
    """The pages over TLS for the protocol: (the site whose log counts, the
    port the proxy passes on to, the HTTP/2 front or None)."""
    if protocol == "http1.1":
        with slow_tls.TlsSite(pages, authority) as site:
            yield site, site.port, None
        return
    with measure.Site(0, pages) as site, \
            slow_tls.Http2Front(authority, site.server.server_address[1], folder) as front:
        yield site, front.port, front


def network_run(bench, subject, proxy, front, tag, wrapper):
    """One start through the proxy, with when each connection came and what
    the connections spoke (as the HTTP/2 front logged it)."""
    proxy.accepted.clear()
    logged = len(front.requests()) if front else 0
    with started(bench, subject, tag, wrapper) as (_, run):
        run.painted_ms = painted_ms(bench.site, run, bench.args.timeout)
    connections = sorted((at - run.start) * 1000 for at in proxy.accepted)
    run.connections = len(connections)
    for name, at in zip(("first connection", "second connection"), connections):
        run.events[name] = at
    run.spoken = "http/1.1"
    if front:
        # nghttpx writes a request's line once it is answered: the load
        # beacons' lines come a moment after the subject saw them answered.
        time.sleep(0.2)
        run.spoken = "/".join(sorted({p for p, _, _ in front.requests()[logged:]})) or "nothing"
    return run


def painted_ms(site, run, timeout):
    """When the main page first painted, from exec (see pages/obm/index.html),
    once its report has come; NaN if it does not come in time."""
    key = "painted " + measure.HOME_PATH
    deadline = time.monotonic() + timeout
    while site.seen(key) is None and time.monotonic() < deadline:
        time.sleep(measure.POLL_SECONDS)
    seen = site.seen(key)
    return (seen - run.start) * 1000 if seen is not None else float("nan")


def print_network(results, networks, kinds):
    print()
    print("start-up over TLS through the proxy: ms from exec, median (range); a round trip "
          "is twice the delay; painted: the main page's first contentful paint")
    print(f"{'delay, protocol':<16}{'kind':<10}{'requested':>20}{'loaded':>20}{'x floor':>9}"
          f"{'painted':>20}{'x floor':>9}{'mapped':>20}{'x floor':>9}")
    for network in networks:
        floor = results[(network, "floor")]
        for kind in kinds:
            runs = results[(network, kind)]
            cells = ""
            for name in ("requested_ms", "loaded_ms", "painted_ms", "mapped_ms"):
                found = measure.values(runs, name)
                cell = f"{statistics.median(found):.0f} ({min(found):.0f}-{max(found):.0f})"
                cells += f"{cell:>20}"
                if name != "requested_ms":
                    cells += f"{measure.ratio(runs, floor, name):>9.2f}"
            connections = statistics.median(r.connections for r in runs)
            print(f"{network:<16}{kind:<10}{cells}  {connections:g} connections")
        for kind in kinds:
            runs = results[(network, kind)]
            keys = sorted({key for run in runs for key in run.events},
                          key=lambda k: statistics.median(r.events.get(k, 0) for r in runs))
            print(f"{'':<16}{kind:<10}in order, median ms from exec: " + ", ".join(
                f"{key} {statistics.median(r.events[key] for r in runs if key in r.events):.0f}"
                for key in keys))
        load = measure.ratio(results[(network, "program")], floor, "loaded_ms")
        print(f"target at {network}, each way: both panes loaded {load:.2f} x floor "
              f"(<= {NETWORK_TARGET}): {measure.verdict(load <= NETWORK_TARGET)}")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("what", choices=("live", "soak", "network"))
    parser.add_argument("--port", type=int, required=True, help="the loopback build's port")
    parser.add_argument("--program", required=True, help="zolvat-x-change for the loopback")
    parser.add_argument("--floor", required=True)
    parser.add_argument("--two-panes")
    parser.add_argument("--before", help="another build of the program for the same origin "
                        "(an earlier commit, say), measured beside it as \"before\"")
    parser.add_argument("--logs", default="bench-logs")
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--rounds", type=int, default=3, help="live: runs of each")
    parser.add_argument("--settle", type=float, default=5.0,
                        help="live: seconds before each reading")
    parser.add_argument("--window", type=float, default=10.0, help="live: seconds counted")
    parser.add_argument("--tray-later", type=float, default=60.0,
                        help="live: seconds from minimizing to the reading that counts")
    parser.add_argument("--minutes", type=float,
                        default=float(os.environ.get("ZOLVAT_SOAK_MINUTES", "60")),
                        help="soak: how long (also ZOLVAT_SOAK_MINUTES)")
    parser.add_argument("--interval", type=float, default=60.0, help="soak: seconds per reading")
    parser.add_argument("--tls-program", help="network: zolvat-x-change for https://localhost")
    parser.add_argument("--proxy-port", type=int, help="network: the port it was built for")
    parser.add_argument("--tls-before", help="network: another build for the same https "
                        "origin, measured beside it as \"before\"")
    parser.add_argument("--protocols", type=lambda text: text.split(","), default=["http1.1"],
                        help="network: what the server speaks: http1.1, h2 (HTTP/2 offered "
                        "in front, by nghttpx), or both: http1.1,h2")
    parser.add_argument("--delays", type=lambda text: [int(v) for v in text.split(",")],
                        default=[50, 150], help="network: ms each way, e.g. 0,50,150")
    parser.add_argument("--runs", type=int, default=7, help="network: runs of each per delay")
    parser.add_argument("--warmup", type=int, default=1, help="network: unmeasured runs first")
    parser.add_argument("--timeline", action="store_true",
                        help="when each process of the tree started, to standard error")
    args = parser.parse_args()
    if args.what == "network" and not (args.tls_program and args.proxy_port):
        parser.error("network needs --tls-program and --proxy-port")
    if not set(args.protocols) <= {"http1.1", "h2"}:
        parser.error("--protocols takes http1.1 and h2")
    return args


def main():
    args = parse_arguments()
    print(f"load average at the start: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores",
          flush=True)
    display = measure.Display()
    if args.what == "network":
        with measure.TrayHost(display):
            run_network(args, display)
    else:
        with tempfile.TemporaryDirectory(prefix="zolvat-trading-pages-") as folder, \
                measure.Site(args.port, live_pages(folder)) as site, measure.TrayHost(display):
            bench = measure.Bench(args, site, display)
            subjects = subjects_of(args, f"http://127.0.0.1:{args.port}")
            if args.what == "live":
                run_live(args, bench, subjects, Windows(display))
            else:
                run_soak(args, bench, subjects)
    print(f"load average at the end: {os.getloadavg()[0]:.1f}", flush=True)


if __name__ == "__main__":
    main()
