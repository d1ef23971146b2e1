"""What a user would run instead of the program: the page in an app-mode
Chromium window (Debian's package, or the one a setting names), software
painting as on a machine without a GPU, with a profile of its own that
nothing carries over."""

import os
import shutil
from pathlib import Path

# Debian's launcher, found on PATH, unless the setting names another.
SETTING = "ZOLVAT_BENCH_CHROMIUM"
NAME = "chromium"
PROFILE_FOLDER = "chromium-profile"

# This machine's network is closed: without these Chromium keeps trying to
# reach its own services, many connections at a time, which costs CPU that
# a user's machine would spend too but that no figure here should hold.
QUIET_FLAGS = ["--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync"]


def find():
    """The Chromium to measure, or None: the setting's, else the one on
    PATH."""
    named = os.environ.get(SETTING)
    if named:
        return named if os.access(named, os.X_OK) else None
    return shutil.which(NAME)


def argv(chromium, address, home, width, height, extra=()):
    """The command that shows the address in an app window of the given
    size, with its profile under the run's fresh home. As root Chromium
    starts only without its own sandbox, which a user never needs."""
    flags = [f"--app={address}", "--disable-gpu", f"--user-data-dir={Path(home, PROFILE_FOLDER)}",
             f"--window-size={width},{height}", *QUIET_FLAGS, *extra]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return [chromium, *flags]
