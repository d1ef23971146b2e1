/*
 * Runs a tray host program as a child process and judges it up or gone by what other clients see:
 * an owner of the X tray selection, or an answer on the session bus. The constructor and the
 * destructor poll the same check, one until it holds and the other until it no longer does.
 */
#include "TrayHost.h"

#include "Wait.h"
#include "XOwners.h"

// Before Xlib, whose macros (None, Bool) break GoogleTest's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <gio/gio.h>

#include <csignal>
#include <stdexcept>

namespace testing_support {

namespace {

bool TraySelectionOwned() {
  const DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    throw std::runtime_error("Cannot open the X display to look for the tray");
  }
  // The selection is named per screen: for screen 0 it is _NET_SYSTEM_TRAY_S0.
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display.get()));
  return XGetSelectionOwner(display.get(), XInternAtom(display.get(), selection.c_str(), False)) !=
         None;
}

// The watcher answers on its object, not only owns its name: it may own the
// name a moment before it serves.
bool WatcherServes() {
  const auto bus = platform::AdoptGObject(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) {
    throw std::runtime_error("The tests have no session bus");
  }
  // Without auto-start, asking cannot itself bring up a watcher. An error, or no reply within 2000
  // ms, gives null, which counts as not serving.
  const platform::VariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
      "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "ProtocolVersion"),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr));
  return reply != nullptr;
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

TrayHost::TrayHost(Kind kind)
    : kind_(kind), process_(std::make_unique<ChildProcess>(CommandOf(kind), output_.Path())) {
  const auto& process = *process_;
  // An exit ends the wait early, so a host that fails at once does not cost the whole timeout. The
  // second HasExited check tells that case from success.
  if (!WaitUntil([&] { return process.HasExited() || Serving(kind_); }, kStartTimeout) ||
      process.HasExited()) {
    throw std::runtime_error(CommandOf(kind).front() + " did not come up as a tray host (" +
                             process.Ending() + "): " + process.StandardError());
  }
}

TrayHost::~TrayHost() {
  // Failures from here on are recorded and not thrown, since an exception must not leave a
  // destructor.
  process_->Signal(SIGTERM);
  if (!process_->WaitUntilExited(ChildProcess::kEndTimeout)) {
    ADD_FAILURE() << CommandOf(kind_).front() << " did not end on SIGTERM";
  }
  // The selection or the bus name goes with the process, as others see it.
  if (!WaitUntil([&] { return !Serving(kind_); }, 5s)) {
    ADD_FAILURE() << CommandOf(kind_).front() << " still serves after it ended";
  }
}

}  // namespace testing_support
