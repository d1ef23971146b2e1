#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace platform {

// How the panes' pages reach the screen. Where the machine has a GPU with a
// GL driver of its own, the engine composites them with GL, as browsers do:
// its painting keeps to the display's pace, in buffers it keeps. Where GL
// would be Mesa's software renderer (no render node, or only a software
// one), compositing costs three to six times the CPU of painting on the CPU
// and some 60 MB per web process (bench/README.md), so the panes paint on
// the CPU and never composite. Then the engine would still bring up EGL in
// this process for them twice over: for its DMA-BUF renderer when the web
// context is made, and to find a render node for the web processes when the
// first one starts; with Mesa's software GL the first costs some 30
// threads, the second 10 MiB and tens of milliseconds on the main thread
// before the window shows.
namespace engine_graphics {

// Called before the web context is made: leaves GL out where the panes
// paint on the CPU; a value the user set is kept.
void Prepare();

// The policy of every view's settings: ALWAYS where a GPU renders, else
// NEVER.
WebKitHardwareAccelerationPolicy AccelerationPolicy();

// Whether a render node in the folder belongs to a GPU's driver rather than
// to a software one (vgem, vkms), as the kernel's classes folder says, and
// Mesa is not told to render in software (LIBGL_ALWAYS_SOFTWARE).
bool HasHardwareRenderer(const std::string& devices = "/dev/dri",
                         const std::string& classes = "/sys/class/drm");

// The path of the first DRM render node in the folder, by the kernel's
// numbering; of its "renderD128" where it holds none.
std::string FirstRenderNode(const std::string& folder = "/dev/dri");

}  // namespace engine_graphics

}  // namespace platform
