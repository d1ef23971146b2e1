#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

// What the user answered, in this run, when asked whether pages may use
// the camera or the microphone: each question is asked once a run, for
// every view of the session. Nothing of it is kept after the run.
class CaptureDecisions {
 public:
  std::optional<bool> Of(const std::string& question) const {
    const auto found = answers_.find(question);
    return found != answers_.end() ? std::optional<bool>(found->second) : std::nullopt;
  }
  void Keep(const std::string& question, bool allowed) { answers_[question] = allowed; }

 private:
  std::map<std::string, bool> answers_;
};

}  // namespace platform
