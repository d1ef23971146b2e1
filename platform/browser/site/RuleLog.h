#pragma once

#include "platform/browser/site/WhoAsks.h"

#include <string>

namespace platform::rule_log {

// The log domain of the rule's decisions: G_MESSAGES_DEBUG=zolvat-who-asks
// shows them on standard output, and a test reads them as the moment an ask
// was decided.
inline constexpr const char* kDomain = "zolvat-who-asks";

// Judges the question by the rule and logs it with the verdict; address:
// what the ask is for, where it has one.
who_asks::Verdict Judge(const who_asks::Question& question, const std::string& address = {});

}  // namespace platform::rule_log
