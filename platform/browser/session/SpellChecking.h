#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace platform {

// The engine's spell checking in the text fields of the session's pages,
// in the languages of the user's locale; the engine leaves out those with
// no dictionary installed (with none, nothing is checked). The checking is
// done in the program's own process, not in the sandboxed web processes.
namespace spell_checking {

void Enable(WebKitWebContext* context);
// The locale's languages as the dictionaries are named ("en_US", "en"), in
// the user's order: from GLib's list, without the encodings and variants
// and without the "C" locale.
std::vector<std::string> LocaleLanguages();

}  // namespace spell_checking

}  // namespace platform
