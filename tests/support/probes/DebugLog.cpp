/*
 * A GLib log handler appends each debug message of the domain to a list, and the queries work on
 * copies of that list. One mutex guards it, since GLib calls the handler on whichever thread logs.
 */
#include "DebugLog.h"

#include "Wait.h"

#include <algorithm>

namespace testing_support {

DebugLog::DebugLog(const char* domain)
    : domain_(domain),
      handler_(g_log_set_handler(domain_.c_str(), G_LOG_LEVEL_DEBUG, &DebugLog::OnLog, this)) {}

DebugLog::~DebugLog() { g_log_remove_handler(domain_.c_str(), handler_); }

void DebugLog::OnLog(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
  auto* log = static_cast<DebugLog*>(self);
  const std::lock_guard lock(log->mutex_);
  log->messages_.emplace_back(message != nullptr ? message : "");
}

bool DebugLog::WaitFor(const std::vector<std::string>& parts, std::chrono::milliseconds timeout,
                       int times) const {
  // The lock is held only while the list is copied, not while the loop runs, so messages logged by
  // the loop can be added.
  return WaitUntil([&] { return Count(parts) >= times; }, timeout);
}

int DebugLog::Count(const std::vector<std::string>& parts) const {
  const auto all = All();
  // Parts may stand in any order: {"b", "a"} matches "a then b". With no parts, every message
  // counts.
  return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const std::string& message) {
    return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
      return message.find(part) != std::string::npos;
    });
  }));
}

std::vector<std::string> DebugLog::All() const {
  const std::lock_guard lock(mutex_);
  return messages_;
}

void DebugLog::Clear() {
  const std::lock_guard lock(mutex_);
  messages_.clear();
}

}  // namespace testing_support
