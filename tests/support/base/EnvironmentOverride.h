#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testing_support {

// Sets variables of the test process's environment for as long as it lives
// (DISPLAY and XAUTHORITY, to point the test's own X connections and the
// processes it starts at another X server), then gives them back.
class EnvironmentOverride {
 public:
  explicit EnvironmentOverride(const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
      const char* previous = std::getenv(name.c_str());
      previous_[name] = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;
  ~EnvironmentOverride() {
    for (const auto& [name, value] : previous_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> previous_;
};

}  // namespace testing_support
