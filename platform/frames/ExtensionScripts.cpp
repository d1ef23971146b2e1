/*
 * Loads a fixed list of scripts from the GResources into a map on construction, so that a missing
 * one throws there and not later while a document is being handled; lookups then return references
 * into that map.
 */
#include "platform/frames/ExtensionScripts.h"

#include "platform/base/Exception.h"
#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

namespace platform {

namespace {

constexpr const char* kNames[] = {"facts.js",   "guard.js",       "leave.js",
                                  "actions.js", "navigations.js", "asks.js"};

std::string Read(const std::string& name) {
  const std::string path = std::string(ZOLVAT_FRAMES_SCRIPTS) + "/" + name;
  GError* error = nullptr;
  const CPtr<GBytes, g_bytes_unref> bytes(
      g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error));
  // Takes over the error only after the lookup has filled it in, so that it is freed on the
  // throwing path too.
  const ErrorPtr failure(error);
  if (!bytes) {
    throw Exception("The extension's script " + path +
                    " is missing: " + (failure ? failure->message : ""));
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return {data, size};
}

}  // namespace

ExtensionScripts::ExtensionScripts() {
  for (const char* name : kNames) {
    scripts_.emplace(name, Read(name));
  }
}

const std::string& ExtensionScripts::Get(const std::string& name) const {
  const auto script = scripts_.find(name);
  if (script == scripts_.end()) {
    throw Exception("The extension has no script " + name);
  }
  return script->second;
}

}  // namespace platform
