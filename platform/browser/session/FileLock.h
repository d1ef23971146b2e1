#pragma once

#include "platform/glib/GLibPtr.h"

#include <filesystem>
#include <string>

namespace platform {

// An exclusive advisory lock (flock) on a file, held for as long as this
// lives. The kernel drops it when the process dies, so a copy that crashed
// never leaves one behind.
class FileLock {
 public:
  enum class Open {
    // Made where it is missing.
    OrCreate,
    // Made now; fails where the file is there already.
    AsNew,
    // Only one that is there, and no link: for reading another's lock.
    Existing,
  };
  enum class Wait { No, Yes };

  FileLock() = default;
  FileLock(const std::filesystem::path& path, Open open, Wait wait);

  bool IsHeld() const { return held_; }
  // The locked file, for what its holder writes into it or reads from it.
  int Descriptor() const { return file_.Get(); }
  // Why the lock is not held, when it is not.
  const std::string& Failure() const { return failure_; }

 private:
  UniqueFd file_;
  bool held_ = false;
  std::string failure_;
};

}  // namespace platform
