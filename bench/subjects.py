"""The subjects a trading day is measured on, and one run of each: the
program, the floor, an earlier build ("before"), the plain two-pane program
and an app-mode Chromium, each started with a fresh home."""

import contextlib
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import chromium
import measure

LIVE_PAGE = "live/board.html"
# The floor's window, which Chromium's is given too.
WINDOW_WIDTH = 513
WINDOW_HEIGHT = 649


def live_pages(folder):
    """A copy of the site in which both panes' addresses serve the live
    page: the program opens /obm/ and /obm/1.htm whatever it is built for."""
    board = Path(__file__).resolve().parent / "pages" / LIVE_PAGE
    obm = Path(folder, "obm")
    obm.mkdir(parents=True)
    for name in ("index.html", "1.htm"):
        shutil.copyfile(board, obm / name)
    return folder


class Subject(measure.Subject):
    """A subject whose command may depend on the run's home (Chromium's
    profile lives there): argv is a list or a function of the home."""

    def command(self, home):
        return self.argv(home) if callable(self.argv) else list(self.argv)


def of(args, origin, kinds, chromium_flags=()):
    """The subjects of the kinds asked for that the arguments name, in the
    order of kinds."""
    home, lower = origin + measure.HOME_PATH, origin + measure.LOWER_PATH
    both = (measure.HOME_PATH, measure.LOWER_PATH)
    one = (measure.HOME_PATH,)
    browser = chromium.find()
    known = {
        "floor": args.floor and Subject("floor", [args.floor, home], one),
        "program": Subject("program", [args.program], both),
        "before": args.before and Subject("before", [args.before], both),
        "two-pane": args.two_panes and Subject("two-pane", [args.two_panes, home, lower], both),
        "chromium": browser and Subject("chromium", lambda run_home: chromium.argv(
            browser, home, run_home, WINDOW_WIDTH, WINDOW_HEIGHT, chromium_flags), one),
    }
    missing = [kind for kind in kinds if kind in ("floor", "program", "chromium")
               and not known[kind]]
    if missing:
        raise SystemExit(f"cannot measure without {', '.join(missing)}: for Chromium, install "
                         f"Debian's chromium or name one in {chromium.SETTING}")
    return [known[kind] for kind in kinds if known[kind]]


@contextlib.contextmanager
def started(bench, subject, tag, wrapper=()):
    """The subject started with a fresh home, its window mapped and its pages
    loaded; stopped again at the end."""
    home = tempfile.mkdtemp(prefix=f"zolvat-trading-{subject.kind}-")
    log = open(bench.logs / f"{subject.kind}-{tag}.log", "wb")
    bench.site.reset()
    environment = bench.fresh_environment(home)
    start = time.monotonic()
    process = subprocess.Popen(list(wrapper) + subject.command(home), env=environment,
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
