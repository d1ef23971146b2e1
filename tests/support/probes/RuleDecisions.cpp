/*
 * Hands the rule log's domain to DebugLog, which does the rest.
 */
#include "RuleDecisions.h"

#include "platform/browser/site/RuleLog.h"

namespace testing_support {

RuleDecisions::RuleDecisions() : DebugLog(platform::rule_log::kDomain) {}

}  // namespace testing_support
