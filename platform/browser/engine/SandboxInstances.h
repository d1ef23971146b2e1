#pragma once

namespace platform {

// The folders the engine's sandbox leaves for the desktop's portal. As
// Flatpak does, WebKit's bubblewrap launcher gives each sandboxed process an
// instance of its own, RUNTIME/.flatpak/webkit-PID-N (PID this program's
// process id, N counting its launches), where bubblewrap writes
// bwrapinfo.json as the process starts, so that the portal can tell who
// asks. RUNTIME is GLib's user runtime folder, the XDG one, else the user's
// cache folder. Nothing takes them away: Flatpak clears only its own
// instances, and the engine never does.
namespace sandbox_instances {

// Removes the instance folders of this run, and nothing else: to be called
// once the engine's processes are gone, when the portal no longer asks who
// they are. What cannot be removed is warned of.
void RemoveThisRuns();

}  // namespace sandbox_instances

}  // namespace platform
