/*
 * Data and Text both go through Load, so a failed lookup reaches the caller as an Exception naming
 * the path, never as an empty result.
 */
#include "platform/base/Resources.h"

#include <giomm/resource.h>

namespace platform {

std::string Resources::AtScale(const std::string& name, int scale) {
  if (scale == 1) {
    return name;
  }
  const auto dot = name.rfind('.');
  // With no dot the stem is the whole name: "icon" at scale 3 becomes "icon@3x".
  const auto stem = dot == std::string::npos ? name.size() : dot;
  return name.substr(0, stem) + "@" + std::to_string(scale) + "x" + name.substr(stem);
}

Glib::RefPtr<const Glib::Bytes> Resources::Data(const std::string& what,
                                                const std::string& name) const {
  return Load(what, name,
              [](const std::string& path) { return Gio::Resource::lookup_data_global(path); });
}

std::string Resources::Text(const std::string& what, const std::string& name) const {
  const auto bytes = Data(what, name);
  gsize size = 0;
  const auto* data = static_cast<const char*>(bytes->get_data(size));
  // The bytes of an empty file may come with a null pointer, which std::string must not be built
  // from.
  return data != nullptr ? std::string(data, size) : std::string();
}

Exception Resources::Failure(const std::string& what, const std::string& path,
                             const Glib::Error& error) {
  return Exception("Cannot load the " + what + " " + path + ": " + error.what());
}

}  // namespace platform
