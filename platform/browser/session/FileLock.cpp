/*
 * Opens a file and takes an exclusive flock on it in one constructor, keeping either the held lock
 * or the text of what prevented it.
 */
#include "platform/browser/session/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

int FlagsOf(FileLock::Open open) {
  switch (open) {
    case FileLock::Open::OrCreate:
      return O_RDWR | O_CREAT | O_CLOEXEC;
    case FileLock::Open::AsNew:
      return O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC;
    case FileLock::Open::Existing:
      return O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
  }
  return O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& path, Open open, Wait wait)
    : file_(::open(path.c_str(), FlagsOf(open), 0600)) {
  const int operation = wait == Wait::Yes ? LOCK_EX : LOCK_EX | LOCK_NB;
  // flock runs only on an open file, so errno below belongs to whichever step failed.
  held_ = file_.IsOpen() && flock(file_.Get(), operation) == 0;
  if (!held_) {
    failure_ = path.string() + ": " + std::strerror(errno);
  }
}

}  // namespace platform
