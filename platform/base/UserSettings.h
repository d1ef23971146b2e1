#pragma once

#include "platform/glib/GLibPtr.h"

#include <glib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// What the program keeps for the user from one run to the next: a small
// key file, read once when made and written whole at each change, in a
// folder readable by the user alone. A file that cannot be read counts as
// empty; one that cannot be written is warned of, and the run goes on with
// what it holds in memory.
class UserSettings {
 public:
  explicit UserSettings(std::filesystem::path file);
  UserSettings(const UserSettings&) = delete;
  UserSettings& operator=(const UserSettings&) = delete;

  std::optional<double> Number(const std::string& group, const std::string& key) const;
  // Written as the shortest text that reads back as the value: 1.1, not
  // 1.1000000000000001.
  void SetNumber(const std::string& group, const std::string& key, double value);
  // The number an earlier version kept under another key goes under the
  // new one, unless the new one holds a value already; the old key goes.
  void Rename(const std::string& group, const std::string& from, const std::string& to);

 private:
  void Put(const std::string& group, const std::string& key, double value);
  void Save();

  std::filesystem::path file_;
  CPtr<GKeyFile, g_key_file_unref> keys_;
  // Warned of once a run, not at each change.
  bool warned_ = false;
};

}  // namespace platform
