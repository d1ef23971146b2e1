/*
 * Runs mutter as a child process in a private runtime folder and learns from its output and from a
 * file in that folder how to reach its XWayland. The constructor polls until both are known and a
 * window manager holds the root window, or throws. The environment methods then hand out the
 * values that this wait stored.
 */
#include "MutterDesktop.h"

#include "EnvironmentOverride.h"
#include "Wait.h"

#include <csignal>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

constexpr const char* kSocket = "wayland-test";

}  // namespace

MutterDesktop::MutterDesktop() {
  // Wayland refuses a runtime folder that others may enter.
  std::filesystem::permissions(runtime_.Path(), std::filesystem::perms::owner_all);
  const std::vector<std::string> command{
      "dbus-run-session", "--",
      "mutter",           "--wayland",
      "--headless",       "--virtual-monitor",
      "1024x768",         std::string("--wayland-display=") + kSocket};
  mutter_ = std::make_unique<ChildProcess>(
      command, runtime_.Path(),
      std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", runtime_.Path().string()}});
  // Mutter names XWayland's display once it starts it, with the authority
  // file beside its socket; its window manager then takes over the root.
  const bool up = WaitUntil(
      [&] {
        xDisplay_ = XDisplayFromOutput();
        authority_ = AuthorityFile();
        if (mutter_->HasExited() || xDisplay_.empty() || authority_.empty()) {
          return mutter_->HasExited();
        }
        // Xlib takes the authority file from this process's environment, not as an argument, so it
        // must be set before the probe connects.
        const EnvironmentOverride authority({{"XAUTHORITY", authority_}});
        return WindowManagerRuns(xDisplay_);
      },
      kStartTimeout);
  // The wait also ends with true when mutter exits, so up alone does not prove that it runs. The
  // reason is put together before the reset, which destroys the process object it is read from.
  if (!up || mutter_->HasExited()) {
    const std::string reason = mutter_->Ending() + ", it said:\n" + mutter_->StandardError();
    mutter_.reset();
    throw std::runtime_error("mutter with XWayland did not come up: " + reason);
  }
}

MutterDesktop::~MutterDesktop() {
  // The session bus ends mutter, and mutter XWayland; the group's end takes
  // what is left.
  mutter_->Signal(SIGTERM);
  static_cast<void>(mutter_->WaitUntilExited(ChildProcess::kEndTimeout));
}

std::map<std::string, std::string> MutterDesktop::Environment() const {
  auto environment = XEnvironment();
  environment["WAYLAND_DISPLAY"] = kSocket;
  environment["XDG_RUNTIME_DIR"] = runtime_.Path().string();
  return environment;
}

std::map<std::string, std::string> MutterDesktop::XEnvironment() const {
  return {{"DISPLAY", xDisplay_}, {"XAUTHORITY", authority_}};
}

std::string MutterDesktop::XDisplayFromOutput() const {
  static const std::regex display("Using public X11 display (:[0-9]+)");
  std::smatch match;
  // Joined, so either stream may carry the line. The capture keeps the colon: "display :1" gives
  // ":1".
  const std::string output = mutter_->StandardError() + mutter_->StandardOutput();
  return std::regex_search(output, match, display) ? match[1].str() : "";
}

std::string MutterDesktop::AuthorityFile() const {
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(runtime_.Path(), error)) {
    if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) {
      return entry.path().string();
    }
  }
  return "";
}

}  // namespace testing_support
