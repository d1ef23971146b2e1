#include "platform/base/UserOnlyFolder.h"

#include <glib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::string MakeUserOnlyFolder(const std::filesystem::path& folder) {
  // The mode of a folder that was already there is its own: logins and the
  // session's data go into these, so it is set again.
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || chmod(folder.c_str(), 0700) != 0 ||
      access(folder.c_str(), W_OK) != 0) {
    return folder.string() + ": " + std::strerror(errno);
  }
  return "";
}

}  // namespace platform
