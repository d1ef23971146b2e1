#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

// Points the test process's own X connections (and the processes it starts)
// at another X display for as long as it lives; then gives DISPLAY back.
class DisplayOverride {
 public:
  explicit DisplayOverride(const std::string& display) {
    if (const char* previous = std::getenv("DISPLAY")) {
      previous_ = previous;
    }
    setenv("DISPLAY", display.c_str(), 1);
  }
  DisplayOverride(const DisplayOverride&) = delete;
  DisplayOverride& operator=(const DisplayOverride&) = delete;
  ~DisplayOverride() {
    if (previous_) {
      setenv("DISPLAY", previous_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }

 private:
  std::optional<std::string> previous_;
};

}  // namespace testing_support
