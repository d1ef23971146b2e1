#include "platform/browser/engine/EngineGraphics.h"

#include <glib.h>

#include <algorithm>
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

}  // namespace

void LeaveOutGL() {
  // The DMA-BUF renderer hands the panes' pictures over in GL buffers.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  // Without this the engine asks EGL in this process which render node the
  // web processes are to use. They use it only for GL buffers, which the
  // panes never have; where the machine has no render node, the name leads
  // them to none, as the engine's own answer would.
  g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", FirstRenderNode().c_str(), FALSE);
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
