#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <glib.h>

namespace testing_support {

// The decisions of the program's rule of who asks, as the program logs
// them ("Who What Where address: Verdict"), while this is there: the moment
// a refused ask was decided, for a test to check after it that nothing came
// of it, instead of waiting a while.
class RuleDecisions {
 public:
  RuleDecisions();
  RuleDecisions(const RuleDecisions&) = delete;
  RuleDecisions& operator=(const RuleDecisions&) = delete;
  ~RuleDecisions();

  // Runs the test's main loop until a decision that holds each of the parts
  // was logged since this was made (or since Clear), `times` times.
  [[nodiscard]] bool WaitFor(const std::vector<std::string>& parts,
                             std::chrono::milliseconds timeout, int times = 1) const;
  std::vector<std::string> All() const;
  void Clear();

 private:
  static void OnLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self);

  guint handler_;
  mutable std::mutex mutex_;
  std::vector<std::string> decisions_;
};

}  // namespace testing_support
