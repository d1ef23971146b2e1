#pragma once

#include <glib-object.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The desktop's default web browser, mail and phone program, as the test's
// own XDG folders name it: a launcher entry and mimeapps.list whose program
// only writes down the address it is given.
class StandInBrowser {
 public:
  StandInBrowser();
  StandInBrowser(const StandInBrowser&) = delete;
  StandInBrowser& operator=(const StandInBrowser&) = delete;
  ~StandInBrowser();

  // The addresses it was given, oldest first.
  std::vector<std::string> Addresses() const;
  bool WaitForAddress(const std::string& uri, std::chrono::milliseconds timeout) const;
  // Runs the main loop until every address this process has handed to the
  // desktop's default programs so far is written down: the barrier before a
  // check that nothing (or nothing more) was handed over. The desktop's
  // launches start one after another in the main loop, each a moment after
  // it was asked for; this hands over an address of its own after them and
  // waits until each one started before it has written its address down.
  [[nodiscard]] bool WaitUntilHandedOver(std::chrono::milliseconds timeout = kHandOverTimeout);

  static constexpr std::chrono::milliseconds kHandOverTimeout{10000};

 private:
  static gboolean OnLaunched(GSignalInvocationHint*, guint, const GValue*, gpointer self);
  // Every address written down, its own too.
  std::vector<std::string> Written() const;

  std::filesystem::path record_;
  // The launches of this process's default programs so far.
  int launched_ = 0;
  guint launchedSignal_;
  gulong launchedHook_;
};

}  // namespace testing_support
