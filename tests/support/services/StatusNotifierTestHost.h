#pragma once

#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

using Variant = platform::VariantPtr;

// The test in the part of a D-Bus tray host (a panel): it registers with the
// watcher under a host name of its own and then reads the items that the
// watcher lists and calls their methods, as a panel does.
class StatusNotifierTestHost {
 public:
  // An item as the watcher lists it: its bus name and object path.
  struct Item {
    std::string name;
    std::string path;
  };

  // Owns the host name; Register() announces it to the watcher.
  StatusNotifierTestHost();
  StatusNotifierTestHost(const StatusNotifierTestHost&) = delete;
  StatusNotifierTestHost& operator=(const StatusNotifierTestHost&) = delete;
  ~StatusNotifierTestHost();

  // Registers with the watcher that runs now; throws when it refuses.
  void Register();

  // The watcher's RegisteredStatusNotifierItems.
  std::vector<std::string> RegisteredItems() const;
  // The registered item served by the process, if any.
  std::optional<Item> ItemOf(int pid) const;
  [[nodiscard]] std::optional<Item> WaitForItemOf(int pid, std::chrono::milliseconds timeout) const;

  // An item's property, or nothing with the reason in *error.
  Variant Property(const Item& item, const char* name, std::string* error = nullptr) const;
  // Calls a method of the item and returns once it has answered.
  void Call(const Item& item, const char* method, GVariant* arguments) const;
  // The item's activation method, Activate, SecondaryActivate or
  // ContextMenu, called twice at once: what a host sends for a double-click.
  void DoubleClick(const Item& item, const char* method = "Activate") const;

 private:
  std::optional<int> PidOf(const std::string& busName) const;

  platform::GObjectPtr<GDBusConnection> bus_;
  std::string name_;
  guint ownership_ = 0;
};

}  // namespace testing_support
