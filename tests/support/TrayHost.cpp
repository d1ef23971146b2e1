/*
 * Runs a real tray host program for as long as the object lives. The constructor starts the
 * command for the kind and waits until the host is seen to serve or has exited; the destructor
 * asks it to end and waits until others no longer see it, so that the next test does not find the
 * old one. A callback on the main loop sets exited_, so it changes only while that loop runs.
 */
#include "TrayHost.h"

#include "Wait.h"

#include <X11/Xlib.h>
#include <gio/gio.h>

#include <csignal>
#include <stdexcept>

namespace testing_support {

namespace {

bool TraySelectionOwned() {
  std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) {
    throw std::runtime_error("Cannot open the X display to look for the tray");
  }
  // The selection is named by screen: screen 0 gives "_NET_SYSTEM_TRAY_S0".
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display.get()));
  return XGetSelectionOwner(display.get(), XInternAtom(display.get(), selection.c_str(), False)) !=
         None;
}

// The watcher answers on its object, not only owns its name: it may own the
// name a moment before it serves.
bool WatcherServes() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    throw std::runtime_error("The tests have no session bus");
  }
  // Without the no-auto-start flag, this look could itself make the bus start a watcher.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
      "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "ProtocolVersion"),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
  const bool serves = reply != nullptr;
  if (reply != nullptr) {
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return serves;
}

}  // namespace

std::vector<std::string> TrayHost::CommandOf(Kind kind) {
  if (kind == Kind::XEmbed) {
    return {"trayer",      "--edge",  "bottom",   "--align", "right",
            "--widthtype", "request", "--height", "32"};
  }
  return {"status-notifier-watcher"};
}

bool TrayHost::Serving(Kind kind) {
  return kind == Kind::XEmbed ? TraySelectionOwned() : WatcherServes();
}

TrayHost::TrayHost(Kind kind) : kind_(kind) {
  const auto command = CommandOf(kind);
  std::vector<const char*> argv;
  for (const auto& word : command) {
    // These pointers lead into command, which must stay unchanged until the process is started.
    argv.push_back(word.c_str());
  }
  argv.push_back(nullptr);
  GError* error = nullptr;
  process_ = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_SILENCE, &error);
  if (process_ == nullptr) {
    const std::string reason = error->message;
    g_error_free(error);
    throw std::runtime_error("Cannot start " + command.front() + ": " + reason);
  }
  pid_ = std::stoi(g_subprocess_get_identifier(process_));
  g_subprocess_wait_async(
      process_, nullptr,
      [](GObject*, GAsyncResult*, gpointer exited) { *static_cast<bool*>(exited) = true; },
      &exited_);
  // An early exit also ends the wait, so exited_ is tested again to count it as a failure.
  if (!WaitUntil([&] { return exited_ || Serving(kind_); }, kStartTimeout) || exited_) {
    g_subprocess_force_exit(process_);
    // The callback writes to exited_, a member of the object this throw gives up, so its run is
    // awaited first.
    WaitUntil([&] { return exited_; }, 5s);
    g_object_unref(process_);
    throw std::runtime_error(command.front() + " did not come up as a tray host");
  }
}

TrayHost::~TrayHost() {
  g_subprocess_send_signal(process_, SIGTERM);
  WaitUntil([&] { return exited_; }, 5s);
  // The selection or the bus name goes with the process, as others see it.
  WaitUntil([&] { return !Serving(kind_); }, 5s);
  g_object_unref(process_);
}

}  // namespace testing_support
