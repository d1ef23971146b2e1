#include "platform/browser/session/FramesExtension.h"

#include "platform/base/Exception.h"

#include <system_error>

namespace platform {

namespace {

constexpr const char* kModule = "libzolvat-frames.so";

}  // namespace

std::filesystem::path FramesExtension::Folder() {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    throw Exception("Cannot find the program's own folder: " + failure.message());
  }
  return (program.parent_path() / ZOLVAT_WEB_EXTENSIONS_FROM_PROGRAM).lexically_normal();
}

void FramesExtension::Load(WebKitWebContext* context, const Site& site) {
  const std::filesystem::path folder = Folder();
  if (!std::filesystem::is_regular_file(folder / kModule)) {
    throw Exception("The program is not installed whole: its web extension " +
                    (folder / kModule).string() + " is missing");
  }
  // The sandbox shows the web process the system's folders only; an
  // installation elsewhere (and the build tree) is shown to it read-only.
  webkit_web_context_add_path_to_sandbox(context, folder.c_str(), TRUE);
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new_string(site.Origin().c_str()));
}

}  // namespace platform
