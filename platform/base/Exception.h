#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The root of the errors the program reports to the user: whatever escapes
// start-up, or a handler, is shown in the application's error box.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}

  std::string Message() const { return what(); }
};

}  // namespace platform
