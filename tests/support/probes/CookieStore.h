#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// The session's cookie store as it is on the disk (cookies.sqlite, which
// the engine's network process writes as cookies come), read without
// disturbing a program that has it open.
class CookieStore {
 public:
  explicit CookieStore(std::filesystem::path file) : file_(std::move(file)) {}

  // The value stored for the cookie of that name, if one is.
  std::optional<std::string> ValueOf(const std::string& name) const;
  // What SQLite's own check says of the file: "ok" when it is sound.
  std::string Integrity() const;

 private:
  std::filesystem::path file_;
};

}  // namespace testing_support
