#include "WestonDesktop.h"

#include "Wait.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

constexpr const char* kSocket = "wayland-test";

}  // namespace

WestonDesktop::WestonDesktop() {
  // Weston refuses a runtime folder that others may enter.
  std::filesystem::permissions(runtime_.Path(), std::filesystem::perms::owner_all);
  // No idle time: weston would lock its screen after five minutes.
  const std::vector<std::string> command{"weston",
                                         "--backend=x11-backend.so",
                                         "--xwayland",
                                         "--idle-time=0",
                                         "--width=1024",
                                         "--height=768",
                                         std::string("--socket=") + kSocket,
                                         "--log=" + (runtime_.Path() / "weston.log").string()};
  weston_ = std::make_unique<ChildProcess>(
      command, runtime_.Path(),
      std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", runtime_.Path().string()}});
  // Weston names XWayland's display in its log once it listens there; the
  // first client to connect starts XWayland, and weston's window manager
  // then takes over its root window.
  const bool up = WaitUntil(
      [&] {
        xDisplay_ = XDisplayFromLog();
        return weston_->HasExited() || (!xDisplay_.empty() && WindowManagerRuns(xDisplay_));
      },
      kStartTimeout);
  if (!up || weston_->HasExited()) {
    const std::string reason = weston_->Ending() + ", its log:\n" + Log();
    weston_.reset();
    throw std::runtime_error("weston with XWayland did not come up: " + reason);
  }
}

WestonDesktop::~WestonDesktop() {
  // Weston ends XWayland itself; the group's end takes what is left.
  weston_->Signal(SIGTERM);
  static_cast<void>(weston_->WaitUntilExited(ChildProcess::kEndTimeout));
}

std::map<std::string, std::string> WestonDesktop::Environment() const {
  // As in a desktop session: Wayland clients find the socket by its name in
  // the runtime folder.
  return {{"DISPLAY", xDisplay_},
          {"WAYLAND_DISPLAY", kSocket},
          {"XDG_RUNTIME_DIR", runtime_.Path().string()}};
}

std::map<std::string, std::string> WestonDesktop::XEnvironment() const {
  return {{"DISPLAY", xDisplay_}};
}

std::string WestonDesktop::Log() const {
  std::ifstream file(runtime_.Path() / "weston.log");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string WestonDesktop::XDisplayFromLog() const {
  static const std::regex listening("xserver listening on display (:[0-9]+)");
  std::smatch match;
  const std::string log = Log();
  return std::regex_search(log, match, listening) ? match[1].str() : "";
}

}  // namespace testing_support
