#include "platform/browser/engine/SandboxInstances.h"

#include "platform/base/Warning.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform::sandbox_instances {

namespace {

namespace fs = std::filesystem;

constexpr const char* kInstancesFolder = ".flatpak";
// What bubblewrap writes there (its --info-fd).
constexpr const char* kInfoFile = "bwrapinfo.json";

// "webkit-PID-N" with this process's PID, as the engine names them.
bool IsOfThisRun(const std::string& name) {
  const std::string start = "webkit-" + std::to_string(getpid()) + "-";
  if (!name.starts_with(start) || name.size() == start.size()) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(start.size()), name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The file bubblewrap wrote, then the folder, which is then empty; a folder
// that holds anything else is left as it is, with a word.
void Remove(const fs::path& instance) {
  std::error_code error;
  const fs::path info = instance / kInfoFile;
  if (fs::symlink_status(info, error).type() == fs::file_type::regular) {
    fs::remove(info, error);
  }
  if (!error) {
    fs::remove(instance, error);
  }
  if (error) {
    Warn("cannot remove the engine's sandbox folder " + instance.string() + " (" + error.message() +
         ")");
  }
}

}  // namespace

void RemoveThisRuns() {
  const fs::path instances = fs::path(g_get_user_runtime_dir()) / kInstancesFolder;
  std::error_code error;
  // Stepped with an error code: this runs as the session ends, where an
  // exception would end the program.
  for (fs::directory_iterator entry(instances, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code status;
    if (IsOfThisRun(entry->path().filename().string()) &&
        entry->symlink_status(status).type() == fs::file_type::directory) {
      Remove(entry->path());
    }
  }
  // No such folder: the engine sandboxed no process this run.
  if (error && error != std::errc::no_such_file_or_directory) {
    Warn("cannot look for the engine's sandbox folders in " + instances.string() + " (" +
         error.message() + ")");
  }
}

}  // namespace platform::sandbox_instances
