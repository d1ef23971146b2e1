#include "platform/browser/engine/EngineGraphics.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform::engine_graphics {

namespace {

constexpr std::string_view kRenderNodePrefix = "renderD";
// The kernel numbers render nodes from here, one per graphics device.
constexpr int kFirstRenderNumber = 128;
// Kernel drivers with a render node but no GPU behind it: Mesa renders for
// them in software.
constexpr std::array<std::string_view, 2> kSoftwareDrivers = {"vgem", "vkms"};

std::optional<int> RenderNodeNumber(const std::string& name) {
  if (!name.starts_with(kRenderNodePrefix)) {
    return std::nullopt;
  }
  const std::string_view digits = std::string_view(name).substr(kRenderNodePrefix.size());
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc()) {
    return std::nullopt;
  }
  return number;
}

bool ToldToRenderInSoftware() {
  const char* software = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  return software != nullptr && *software != '\0' && std::string_view(software) != "0" &&
         g_ascii_strcasecmp(software, "false") != 0;
}

// The kernel driver of the render node, as its device's "driver" link in
// the classes folder names it; empty where it cannot be read.
std::string DriverOf(const std::filesystem::path& classes, const std::string& node) {
  std::error_code error;
  const auto driver = std::filesystem::read_symlink(classes / node / "device" / "driver", error);
  return error ? std::string() : driver.filename().string();
}

}  // namespace

void Prepare() {
  if (AccelerationPolicy() == WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS) {
    return;  // The engine's own GL set-up.
  }
  // The DMA-BUF renderer hands the panes' pictures over in GL buffers.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  // Without this the engine asks EGL in this process which render node the
  // web processes are to use. They use it only for GL buffers, which the
  // panes never have; where the machine has no render node, the name leads
  // them to none, as the engine's own answer would.
  g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", FirstRenderNode().c_str(), FALSE);
}

WebKitHardwareAccelerationPolicy AccelerationPolicy() {
  static const WebKitHardwareAccelerationPolicy policy =
      HasHardwareRenderer() ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                            : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  return policy;
}

bool HasHardwareRenderer(const std::string& devices, const std::string& classes) {
  if (ToldToRenderInSoftware()) {
    return false;
  }
  // A folder that cannot be read holds no node this process could use.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(devices, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string node = entry->path().filename().string();
    if (!RenderNodeNumber(node)) {
      continue;
    }
    const std::string driver = DriverOf(classes, node);
    if (!driver.empty() && std::ranges::find(kSoftwareDrivers, driver) == kSoftwareDrivers.end()) {
      return true;
    }
  }
  return false;
}

std::string FirstRenderNode(const std::string& folder) {
  std::optional<int> first;
  // A folder that cannot be read holds no node this process could name.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const auto number = RenderNodeNumber(entry->path().filename().string());
    if (number && (!first || *number < *first)) {
      first = number;
    }
  }
  return (std::filesystem::path(folder) /
          (std::string(kRenderNodePrefix) + std::to_string(first.value_or(kFirstRenderNumber))))
      .string();
}

}  // namespace platform::engine_graphics
