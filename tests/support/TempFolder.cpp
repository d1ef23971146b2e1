/*
 * Makes a folder with a unique name in the system's temporary directory and removes it with its
 * contents when the object goes.
 */
#include "TempFolder.h"

#include <glib.h>

#include <stdexcept>
#include <string>

namespace testing_support {

TempFolder::TempFolder() {
  GError* error = nullptr;
  gchar* path = g_dir_make_tmp("zolvat-test-XXXXXX", &error);
  if (path == nullptr) {
    const std::string reason = error->message;
    g_error_free(error);
    throw std::runtime_error("Cannot make a temporary folder: " + reason);
  }
  // The string from g_dir_make_tmp is ours to free; path_ keeps a copy.
  path_ = path;
  g_free(path);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Read-only folders made by a test must not stop the clean-up.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // Adds to the bits already set: 0555 becomes 0755.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
