/*
 * Makes a small shell script the default program for web, mail and phone addresses in the user's
 * XDG folders, and reads back the addresses it writes down. Two counts work together: an emission
 * hook counts the launches this process has started, and the record file gets one line from each
 * program that has run. WaitUntilHandedOver waits until the second has caught up with the first.
 */
#include "StandInBrowser.h"

#include "Wait.h"

#include <gio/gio.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace testing_support {

namespace {

constexpr const char* kEntry = "zolvat-test-stand-in-browser.desktop";
constexpr const char* kSchemes[] = {"http", "https", "mailto", "tel"};
// What WaitUntilHandedOver hands over itself; Addresses leaves it out.
constexpr const char* kOwnAddress = "mailto:handed-over@stand-in.invalid";

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::trunc);
  file << text;
  // Buffered text may fail to reach the disk only when flushed, so the check comes after the
  // flush.
  if (!file.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// The signal a launch context gives once it has started a program; it
// exists once its class does.
guint LaunchedSignal() {
  g_type_class_unref(g_type_class_ref(G_TYPE_APP_LAUNCH_CONTEXT));
  return g_signal_lookup("launched", G_TYPE_APP_LAUNCH_CONTEXT);
}

}  // namespace

// An emission hook hears the signal on every launch context in the process, not just on one
// instance. The signal's id must be ready before the hook, which the order of the two fields
// ensures.
StandInBrowser::StandInBrowser()
    : launchedSignal_(LaunchedSignal()),
      launchedHook_(g_signal_add_emission_hook(launchedSignal_, 0, &StandInBrowser::OnLaunched,
                                               this, nullptr)) {
  const std::filesystem::path data = g_get_user_data_dir();
  const std::filesystem::path config = g_get_user_config_dir();
  record_ = data / "stand-in-browser.log";
  // The record starts empty, as the launch count starts at 0: lines left from before would end the
  // wait too early.
  std::filesystem::remove(record_);
  const auto program = data / "stand-in-browser.sh";
  Write(program, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record_.string() + "'\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  std::string types;
  std::string defaults = "[Default Applications]\n";
  for (const char* scheme : kSchemes) {
    types += std::string("x-scheme-handler/") + scheme + ";";
    // For "tel" this adds the line "x-scheme-handler/tel=" followed by the entry's file name.
    defaults += std::string("x-scheme-handler/") + scheme + "=" + kEntry + "\n";
  }
  Write(data / "applications" / kEntry,
        "[Desktop Entry]\nType=Application\nName=Stand-in browser\n"
        "Exec=" +
            program.string() + " %u\nMimeType=" + types + "\nNoDisplay=true\n");
  Write(config / "mimeapps.list", defaults);
}

// The hook holds a bare pointer to this object, so it must not outlive it.
StandInBrowser::~StandInBrowser() { g_signal_remove_emission_hook(launchedSignal_, launchedHook_); }

gboolean StandInBrowser::OnLaunched(GSignalInvocationHint*, guint, const GValue*, gpointer self) {
  ++static_cast<StandInBrowser*>(self)->launched_;
  // TRUE keeps the hook; FALSE would remove it after the first launch.
  return TRUE;
}

std::vector<std::string> StandInBrowser::Written() const {
  std::vector<std::string> written;
  std::ifstream file(record_);
  for (std::string line; std::getline(file, line);) {
    written.push_back(line);
  }
  return written;
}

std::vector<std::string> StandInBrowser::Addresses() const {
  std::vector<std::string> addresses = Written();
  std::erase(addresses, kOwnAddress);
  return addresses;
}

bool StandInBrowser::WaitUntilHandedOver(std::chrono::milliseconds timeout) {
  struct Launch {
    bool done = false;
    bool failed = false;
  };
  // The launch may finish after a timed-out wait has returned, so the callback has a shared
  // pointer of its own to the result.
  auto launch = std::make_shared<Launch>();
  // "launched" is emitted on the context a launch is given.
  GAppLaunchContext* context = g_app_launch_context_new();
  g_app_info_launch_default_for_uri_async(
      kOwnAddress, context, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Launch>> shared(
            static_cast<std::shared_ptr<Launch>*>(data));
        GError* error = nullptr;
        (*shared)->failed = g_app_info_launch_default_for_uri_finish(result, &error) == FALSE;
        g_clear_error(&error);
        (*shared)->done = true;
      },
      new std::shared_ptr<Launch>(launch));
  g_object_unref(context);
  // Its own launch comes after every launch asked for before it, so the
  // count then holds them all.
  if (!WaitUntil([&] { return launch->done; }, timeout) || launch->failed) {
    return false;
  }
  // With two addresses handed over before, the count is 3 with its own, so the wait is for three
  // lines. Written is used, not Addresses, because the launch count includes its own address.
  const auto launched = static_cast<std::size_t>(launched_);
  return WaitUntil([&] { return Written().size() >= launched; }, timeout);
}

bool StandInBrowser::WaitForAddress(const std::string& uri,
                                    std::chrono::milliseconds timeout) const {
  return WaitUntil(
      [&] {
        const auto given = Addresses();
        return std::find(given.begin(), given.end(), uri) != given.end();
      },
      timeout);
}

}  // namespace testing_support
