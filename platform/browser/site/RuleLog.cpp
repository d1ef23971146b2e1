/*
 * Hands the question to who_asks::Judge and returns its verdict unchanged, after one debug line of
 * who, what, where, address and verdict.
 */
#include "platform/browser/site/RuleLog.h"

#include <glib.h>

namespace platform::rule_log {

who_asks::Verdict Judge(const who_asks::Question& question, const std::string& address) {
  const who_asks::Verdict verdict = who_asks::Judge(question);
  g_log(kDomain, G_LOG_LEVEL_DEBUG, "%s %s %s %s: %s", who_asks::NameOf(question.who),
        who_asks::NameOf(question.what), who_asks::NameOf(question.where), address.c_str(),
        who_asks::NameOf(verdict));
  return verdict;
}

}  // namespace platform::rule_log
