#pragma once

#include <string>

namespace platform {

// The panes paint on the CPU (TCppWebBrowser::CreateSettings) and never
// composite with GL, yet by default the engine brings up EGL in this process
// for them twice over: for its DMA-BUF renderer when the web context is made,
// and to find a render node for the web processes when the first one starts.
// With Mesa's software GL the first costs some 30 threads, the second
// 10 MiB and tens of milliseconds on the main thread before the window shows.
namespace engine_graphics {

// Called before the web context is made; a value the user set is kept.
void LeaveOutGL();

// The path of the first DRM render node in the folder, by the kernel's
// numbering; of its "renderD128" where it holds none.
std::string FirstRenderNode(const std::string& folder = "/dev/dri");

}  // namespace engine_graphics

}  // namespace platform
