#pragma once

#include <map>
#include <string>

namespace platform {

// The scripts the extension runs in documents, stored with it as resources
// (scripts/). Each is one function expression, run with what it needs.
class ExtensionScripts {
 public:
  // Reads them all; throws Exception naming one that is not there.
  ExtensionScripts();
  ExtensionScripts(const ExtensionScripts&) = delete;
  ExtensionScripts& operator=(const ExtensionScripts&) = delete;

  // name: the file's, e.g. "guard.js".
  const std::string& Get(const std::string& name) const;

 private:
  std::map<std::string, std::string> scripts_;
};

}  // namespace platform
