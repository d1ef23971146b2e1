#!/usr/bin/env python3
"""What a trading day costs: the program beside what a user would run
instead (an app-mode Chromium) and the engine's floor.

Three measures, in one sitting each:

  live     the live page (pages/live/board.html) in both panes: CPU per 10 s
           shown, covered and minimized, by process and thread, frames a
           second per pane and page faults (see live_page);
  soak     the same page for an hour (--minutes for a shorter run), the
           tree's PSS every minute, by process, and its growth per hour;
  network  start-up with the pages served over TLS through a local proxy
           that holds every chunk for a delay in each direction.

It measures; it fails nothing. Runs on a display of its own with a tray
host: see run-trading-day.sh.
"""

import argparse
import contextlib
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import live_page  # noqa: E402
import measure  # noqa: E402  (the start-up benchmark's site, display and /proc readers)
import slow_tls  # noqa: E402
import subjects  # noqa: E402

# Targets, as ratios in one sitting (the live page's are in live_page).
SOAK_TARGET = 0.05  # growth per hour against the tree's PSS
NETWORK_TARGET = 0.8  # both panes loaded against Chromium's one page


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


def run_soak(args, bench):
    """The subjects run at once on the live page, so that they share the
    sitting; the tree's PSS of each is read every --interval seconds."""
    found = subjects.of(args, f"http://127.0.0.1:{args.port}", ("floor", "program", "before"))
    baseline = min(10.0, args.minutes / 2)
    samples = {s.kind: [] for s in found}
    with contextlib.ExitStack() as stack:
        processes = {}
        for subject in found:
            # The site's log is shared: each start is awaited before the next.
            processes[subject.kind], _ = stack.enter_context(
                subjects.started(bench, subject, "soak"))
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
        found = subjects.of(args, f"https://localhost:{args.proxy_port}",
                            ("chromium", "floor", "program", "two-pane"),
                            [f"--ignore-certificate-errors-spki-list={authority.spki_hash()}"])
        for subject in found:
            if subject.kind == "program":
                subject.argv = [args.tls_program]
        if args.tls_before:
            found.insert(3, subjects.Subject("before", [args.tls_before],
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
                            for subject in found:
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
        print_network(results, networks, [s.kind for s in found])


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
    with subjects.started(bench, subject, tag, wrapper) as (_, run):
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
    print(f"{'delay, protocol':<16}{'kind':<10}{'requested':>20}{'loaded':>20}{'x chromium':>11}"
          f"{'x floor':>9}{'painted':>20}{'x chromium':>11}{'mapped':>20}{'x chromium':>11}")
    for network in networks:
        anchor, floor = results[(network, "chromium")], results[(network, "floor")]
        for kind in kinds:
            runs = results[(network, kind)]
            cells = ""
            for name in ("requested_ms", "loaded_ms", "painted_ms", "mapped_ms"):
                found = measure.values(runs, name)
                cell = f"{statistics.median(found):.0f} ({min(found):.0f}-{max(found):.0f})"
                cells += f"{cell:>20}"
                if name != "requested_ms":
                    cells += f"{measure.ratio(runs, anchor, name):>11.2f}"
                if name == "loaded_ms":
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
        load = measure.ratio(results[(network, "program")], anchor, "loaded_ms")
        print(f"target at {network}, each way: both panes loaded {load:.2f} x Chromium's page "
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
    parser.add_argument("--fault-probe", help="live: the built page-fault probe")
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
    if args.what == "live" and not args.fault_probe:
        parser.error("live needs --fault-probe")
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
                measure.Site(args.port, subjects.live_pages(folder)) as site, \
                measure.TrayHost(display):
            bench = measure.Bench(args, site, display)
            if args.what == "live":
                live_page.run_live(args, bench, display)
            else:
                run_soak(args, bench)
    print(f"load average at the end: {os.getloadavg()[0]:.1f}", flush=True)


if __name__ == "__main__":
    main()
