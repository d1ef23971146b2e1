#include "TempFolder.h"

#include "platform/glib/GLibPtr.h"

#include <stdexcept>
#include <string>

namespace testing_support {

TempFolder::TempFolder() {
  GError* failure = nullptr;
  const platform::CharPtr path(g_dir_make_tmp("zolvat-test-XXXXXX", &failure));
  const platform::ErrorPtr error(failure);
  if (!path) {
    throw std::runtime_error(std::string("Cannot make a temporary folder: ") + error->message);
  }
  path_ = path.get();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Read-only folders made by a test must not stop the clean-up. The
  // program's engine processes may still be removing their own files as
  // they end, so nothing here may throw.
  std::filesystem::recursive_directory_iterator entry(path_, ignored), end;
  while (entry != end) {
    std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    entry.increment(ignored);
    if (ignored) {
      break;
    }
  }
  // A file that vanishes under remove_all stops it; the next pass goes on.
  for (int pass = 0; pass < 3 && std::filesystem::exists(path_, ignored); ++pass) {
    std::filesystem::remove_all(path_, ignored);
  }
}

}  // namespace testing_support
