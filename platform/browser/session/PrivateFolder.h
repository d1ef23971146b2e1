#pragma once

#include "platform/browser/session/FileLock.h"

#include <filesystem>
#include <string>

namespace platform {

// A folder of this copy of the program alone, under the temporary folder,
// removed with all it holds when the object goes. A lock inside it lasts as
// long as this process (the kernel drops it if the process dies), so that a
// copy started later can tell a folder of a running copy from one that a
// killed copy left behind.
class PrivateFolder {
 public:
  // Removes the folders of copies that no longer run first.
  explicit PrivateFolder(const std::string& programName);
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder();

  // Empty when it could not be made; Failure() says why.
  const std::filesystem::path& Path() const { return path_; }
  const std::string& Failure() const { return failure_; }

 private:
  static void RemoveLeftovers(const std::string& programName);
  std::string Make(const std::string& programName);
  static bool IsLeftover(const std::filesystem::path& folder);

  std::filesystem::path path_;
  std::string failure_;
  FileLock lock_;
};

}  // namespace platform
