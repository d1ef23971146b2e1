#include "platform/browser/session/PrivateFolder.h"

#include <glib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr const char* kLockFile = "copy.lock";
// g_dir_make_tmp's pattern: six characters in place of the Xs.
constexpr const char* kNameEnd = "-XXXXXX";

std::string Pattern(const std::string& programName) { return programName + kNameEnd; }

}  // namespace

PrivateFolder::PrivateFolder(const std::string& programName) {
  RemoveLeftovers(programName);
  failure_ = Make(programName);
  if (!failure_.empty() && !path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
  }
}

PrivateFolder::~PrivateFolder() {
  if (!path_.empty()) {
    std::error_code ignored;  // A leftover is removed at the next start.
    std::filesystem::remove_all(path_, ignored);
  }
}

std::string PrivateFolder::Make(const std::string& programName) {
  GError* error = nullptr;
  const CharPtr folder(g_dir_make_tmp(Pattern(programName).c_str(), &error));
  if (!folder) {
    const ErrorPtr failure(error);
    return failure->message;
  }
  path_ = folder.get();
  const auto lockPath = path_ / kLockFile;
  lock_ = FileLock(lockPath, FileLock::Open::AsNew, FileLock::Wait::Yes);
  if (!lock_.IsHeld()) {
    return lock_.Failure();
  }
  // Written only once the lock is held: an empty lock file is a copy that
  // is still making its folder, not a leftover.
  const std::string pid = std::to_string(getpid());
  if (write(lock_.Descriptor(), pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) {
    return lockPath.string() + ": " + std::strerror(errno);
  }
  return "";
}

void PrivateFolder::RemoveLeftovers(const std::string& programName) {
  const std::string prefix = programName + "-";
  const std::size_t length = Pattern(programName).size();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(g_get_tmp_dir(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == length && name.starts_with(prefix) && IsLeftover(entry.path())) {
      std::error_code ignored;  // Another copy may be removing it too.
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

bool PrivateFolder::IsLeftover(const std::filesystem::path& folder) {
  // Only a folder of this user's, no link to one; only one with our lock
  // file: others are left alone.
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != getuid()) {
    return false;
  }
  const auto lockPath = folder / kLockFile;
  const FileLock lock(lockPath, FileLock::Open::Existing, FileLock::Wait::No);
  char pid = 0;
  return lock.IsHeld() && read(lock.Descriptor(), &pid, 1) == 1;
}

}  // namespace platform
