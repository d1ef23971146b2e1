"""What each process and thread of a subject's tree does, for the live
page's figures: the same roles for the WebKit programs and for Chromium, so
that "web main" or "UI IPC" mean the same work in each.

A process plays one of: UI (the subject itself: the program, the floor,
Chromium's browser process), web (a page's renderer: WebKit's web process,
Chromium's renderer), GPU (Chromium's GPU process, which composites even
with --disable-gpu), network, helpers (sandbox launchers, D-Bus proxies,
Chromium's zygote and crash handler). Within it a thread is its main
thread, an IPC thread, a compositor, a painter (raster and software GL), or
other.
"""

from pathlib import Path

import measure

# Thread names as the kernel keeps them (cut to 15 characters).
IPC_THREADS = ("ReceiveQueue", "Chrome_ChildIOT", "Chrome_IOThread")
COMPOSITOR_THREADS = ("eadedCompositor", "ThreadedComposi", "Compositor", "VizCompositorTh")
PAINTER_PREFIXES = ("llvmpipe", "SkiaGPUWorker", "SkiaCPUWorker", "CompositorTileW",
                    "gallium", "RasterThread")
HELPER_NAMES = ("bwrap", "xdg-dbus-proxy", "chrome_crashpad", "chrome_crashpad_handler")


def cmdline(pid):
    # Chromium writes its processes' command lines anew, joined by spaces.
    return measure.read_or_empty(f"/proc/{pid}/cmdline").replace("\0", " ").split()


def process_role(pid, root):
    """The part of the tree a process plays (see the module's text)."""
    name = measure.command_name(pid)
    if name.startswith("WebKitWebProces"):
        return "web"
    if name.startswith("WebKitNetworkPr"):
        return "network"
    if name in HELPER_NAMES:
        return "helpers"
    kind = next((arg.split("=", 1)[1] for arg in cmdline(pid) if arg.startswith("--type=")), None)
    if kind == "renderer":
        return "web"
    if kind == "gpu-process":
        return "GPU"
    if kind == "utility":
        return "network" if any("NetworkService" in arg for arg in cmdline(pid)) else "helpers"
    if kind is not None:
        return "helpers"  # The zygote and the crash handler.
    return "UI" if pid == root else "helpers"


def thread_role(pid, tid, name):
    if tid == pid:
        return "main"
    if name in IPC_THREADS:
        return "IPC"
    if name in COMPOSITOR_THREADS:
        return "compositor"
    if name.startswith(PAINTER_PREFIXES):
        return "painter"
    return "other"


def minor_faults(pid):
    """The process's minor page faults so far, all its threads'."""
    stat = measure.read_or_empty(f"/proc/{pid}/stat")
    if not stat:
        return 0
    return int(stat[stat.rindex(")") + 2:].split()[7])


class Reading:
    """The tree's CPU by thread and its minor faults by process, at one
    moment; two readings give what the tree did in between."""

    def __init__(self, root):
        self.root = root
        self.threads = {}
        self.faults = {}
        for pid in measure.process_tree(root):
            role = process_role(pid, root)
            self.faults[pid] = (minor_faults(pid), role)
            try:
                tids = [int(entry.name) for entry in Path(f"/proc/{pid}/task").iterdir()]
            except OSError:
                continue  # Gone while we looked.
            for tid in tids:
                fields = measure.read_or_empty(f"/proc/{pid}/task/{tid}/schedstat").split()
                if not fields:
                    continue
                name = measure.read_or_empty(f"/proc/{pid}/task/{tid}/comm").strip() or "?"
                self.threads[tid] = (int(fields[0]), pid, role, name)


def cpu_by(before, after, seconds, key):
    """ms of CPU per 10 s between two readings, summed by key(role, thread
    role, process name, thread name)."""
    used = {}
    for tid, (ns, pid, role, name) in after.threads.items():
        start = before.threads.get(tid, (0,))[0]
        ms = (ns - start) * 10.0 / seconds / 1e6
        label = key(role, thread_role(pid, tid, name), measure.command_name(pid), name)
        used[label] = used.get(label, 0.0) + ms
    return used


def by_role(before, after, seconds):
    return cpu_by(before, after, seconds, lambda role, thread, _, __: f"{role} {thread}")


def by_thread(before, after, seconds):
    return cpu_by(before, after, seconds, lambda _, __, process, thread: f"{process}/{thread}")


def faults_by_role(before, after, seconds):
    """Minor page faults per 10 s between two readings, by process role."""
    faults = {}
    for pid, (count, role) in after.faults.items():
        start = before.faults.get(pid, (0,))[0]
        faults[role] = faults.get(role, 0.0) + (count - start) * 10.0 / seconds
    return faults
