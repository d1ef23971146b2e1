#pragma once

#include "DebugLog.h"

namespace testing_support {

// The decisions of the program's rule of who asks, as the program logs
// them ("Who What Where address: Verdict"): the moment a refused ask was
// decided.
class RuleDecisions : public DebugLog {
 public:
  RuleDecisions();
};

}  // namespace testing_support
