#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <glib.h>

namespace testing_support {

// The debug messages the program logs in one domain of its own while this
// is there: the moment it decided something, for a test to check after it
// that nothing came of it, instead of waiting a while.
class DebugLog {
 public:
  explicit DebugLog(const char* domain);
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;
  ~DebugLog();

  // Runs the test's main loop until a message that holds each of the parts
  // was logged since this was made (or since Clear), `times` times.
  [[nodiscard]] bool WaitFor(const std::vector<std::string>& parts,
                             std::chrono::milliseconds timeout, int times = 1) const;
  // How many messages logged so far hold each of the parts.
  int Count(const std::vector<std::string>& parts) const;
  std::vector<std::string> All() const;
  void Clear();

 private:
  static void OnLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self);

  std::string domain_;
  guint handler_;
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

}  // namespace testing_support
