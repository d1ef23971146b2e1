#include "RuleDecisions.h"

#include "Wait.h"
#include "platform/browser/site/RuleLog.h"

#include <algorithm>

namespace testing_support {

RuleDecisions::RuleDecisions()
    : handler_(g_log_set_handler(platform::rule_log::kDomain, G_LOG_LEVEL_DEBUG,
                                 &RuleDecisions::OnLog, this)) {}

RuleDecisions::~RuleDecisions() { g_log_remove_handler(platform::rule_log::kDomain, handler_); }

void RuleDecisions::OnLog(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
  auto* decisions = static_cast<RuleDecisions*>(self);
  const std::lock_guard lock(decisions->mutex_);
  decisions->decisions_.emplace_back(message != nullptr ? message : "");
}

bool RuleDecisions::WaitFor(const std::vector<std::string>& parts,
                            std::chrono::milliseconds timeout, int times) const {
  return WaitUntil(
      [&] {
        const auto all = All();
        return std::count_if(all.begin(), all.end(), [&](const std::string& decision) {
                 return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
                   return decision.find(part) != std::string::npos;
                 });
               }) >= times;
      },
      timeout);
}

std::vector<std::string> RuleDecisions::All() const {
  const std::lock_guard lock(mutex_);
  return decisions_;
}

void RuleDecisions::Clear() {
  const std::lock_guard lock(mutex_);
  decisions_.clear();
}

}  // namespace testing_support
